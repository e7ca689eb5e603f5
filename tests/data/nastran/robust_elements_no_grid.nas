CQUAD4  1       1       1       2       3       4
CTRIA3  2       1       1       2       3
