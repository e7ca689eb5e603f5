$ the 2 x 2 patch with coordinates in double-precision (D) and NASTRAN's implied exponent forms, small, large and free field
GRID    1               0.0D0   0.0d0   0.0D+0
GRID    2               1.0D0   0.0     0.0
GRID*   3                               2.0D+00         0.0D-00
*       0.0
GRID    4               .0      10.D-1  0.0
GRID    5               1.0d0   100.-2  2.5D-1
GRID,6,,2.0D0,1.0d+0,.0D0
GRID*   7                               0.0             2.0d+0
*       0.0
GRID    8               1.0     20.-1   0.0
GRID,9,, 2.0D0 ,2.0,0.
CQUAD4  1       1       1       2       5       4
CQUAD4  2       1       2       3       6       5
CQUAD4  3       1       4       5       8       7
CQUAD4  4       1       5       6       9       8
