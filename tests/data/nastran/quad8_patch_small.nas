$ 2 x 2 patch of 8-node quadrilaterals, small field
GRID    1               0.0     0.0     0.0
GRID    2               0.5     0.0     0.0
GRID    3               1.0     0.0     0.0
GRID    4               1.5     0.0     0.0
GRID    5               2.0     0.0     0.0
GRID    6               0.0     0.5     0.0
GRID    8               1.0     0.5     0.0
GRID    10              2.0     0.5     0.0
GRID    11              0.0     1.0     0.0
GRID    12              0.5     1.0     0.0
GRID    13              1.0     1.0     0.25
GRID    14              1.5     1.0     0.0
GRID    15              2.0     1.0     0.0
GRID    16              0.0     1.5     0.0
GRID    18              1.0     1.5     0.0
GRID    20              2.0     1.5     0.0
GRID    21              0.0     2.0     0.0
GRID    22              0.5     2.0     0.0
GRID    23              1.0     2.0     0.0
GRID    24              1.5     2.0     0.0
GRID    25              2.0     2.0     0.0
CQUAD8  1       1       1       3       13      11      2       8       +Q1
+Q1     12      6
CQUAD8  2       1       3       5       15      13      4       10      +Q2
+Q2     14      8
CQUAD8  3       1       11      13      23      21      12      18      +Q3
+Q3     22      16
CQUAD8  4       1       13      15      25      23      14      20      +Q4
+Q4     24      18
