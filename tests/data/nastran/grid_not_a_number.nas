$ GRID 5 with a z that is no number, GRID 8 with a y cut before its exponent; read as 0 they would flatten the patch
GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               2.0     0.0     0.0
GRID    4               0.0     1.0     0.0
GRID    5               1.0     1.0     nan
GRID    6               2.0     1.0     0.0
GRID    7               0.0     2.0     0.0
GRID    8               1.0     2.0E    0.0
GRID    9               2.0     2.0     0.0
CQUAD4  1       1       1       2       5       4
CQUAD4  2       1       2       3       6       5
CQUAD4  3       1       4       5       8       7
CQUAD4  4       1       5       6       9       8
