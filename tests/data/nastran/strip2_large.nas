$ two-quad strip, large field
BEGIN BULK
GRID*   1                               0.0             0.0             *G1
*G1     0.0
GRID*   2                               1.0             0.0             *G2
*G2     0.0
GRID*   3                               2.0             0.0             *G3
*G3     0.0
GRID*   4                               0.0             1.0             *G4
*G4     0.0
GRID*   5                               1.0             1.0             *G5
*G5     0.0
GRID*   6                               2.0             1.0             *G6
*G6     0.5
CQUAD4* 1               1               1               2               *E1
*E1     5               4
CQUAD4* 2               1               2               3               *E2
*E2     6               5
ENDDATA
