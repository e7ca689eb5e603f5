$ the 2 x 2 patch with GRID 2 and 5 given twice at the same place, the second time in other forms
GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               2.0     0.0     0.0
GRID    4               0.0     1.0     0.0
GRID    5               1.0     1.0     0.25
GRID    6               2.0     1.0     0.0
GRID,2,,1.00,0.,0.0D0
GRID    7               0.0     2.0     0.0
GRID    8               1.0     2.0     0.0
GRID    9               2.0     2.0     0.0
GRID*   5                               1.0             1.0
*       25.-2
CQUAD4  1       1       1       2       5       4
CQUAD4  2       1       2       3       6       5
CQUAD4  3       1       4       5       8       7
CQUAD4  4       1       5       6       9       8
