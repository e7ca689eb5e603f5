$ one CQUAD8 and one CTRIA6
GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               2.0     0.0     0.0
GRID    4               0.0     1.0     0.0
GRID    5               1.0     1.0     0.0
GRID    6               2.0     1.0     0.0
GRID    7               0.0     2.0     0.0
GRID    8               1.0     2.0     0.0
GRID    9               2.0     2.0     0.0
GRID    10              3.0     0.0     0.0
GRID    11              4.0     0.0     0.0
GRID    12              3.0     1.0     0.0
CQUAD8  1       1       1       3       9       7       2       6       +Q1
+Q1     8       4
CTRIA6  2       1       3       11      9       10      12      6
