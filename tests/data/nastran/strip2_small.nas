$ two-quad strip, small field
BEGIN BULK
GRID    1               0.0     0.0     0.0
GRID    2               1.0     0.0     0.0
GRID    3               2.0     0.0     0.0
GRID    4               0.0     1.0     0.0
GRID    5               1.0     1.0     0.0
GRID    6               2.0     1.0     0.5
CQUAD4  1       1       1       2       5       4
CQUAD4  2       1       2       3       6       5
ENDDATA
