GRID    -5              0.0     0.0     0.0
GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               1.0     1.0     0.0
CTRIA3  1       1       1       2       3
CTRIA3  2       1       -5      2       3
