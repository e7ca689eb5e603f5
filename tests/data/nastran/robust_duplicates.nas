GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               1.0     1.0     0.0
GRID    2               2.0     0.0     0.0
CTRIA3  1       1       1       2       3
