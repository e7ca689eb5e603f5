GRID    1               0.0     0.0     0.0
CQUAD4  1
CQUAD4  2       1
CTRIA6  3       1       1
CQUAD8
