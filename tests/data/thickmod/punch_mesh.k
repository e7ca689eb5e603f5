*KEYWORD
$ 2x2 punch quadrilaterals, a punch triangle and one die element
*NODE
$    nid               x               y               z      tc      rc
       1             0.0             0.0             0.0       0       0
       2             1.0             0.0             0.0       0       0
       3             2.0             0.0             0.0       0       0
       4             0.0             1.0             0.0       0       0
       5             1.0             1.0             0.0       0       0
       6             2.0             1.0             0.0       0       0
       7             0.0             2.0             0.0       0       0
       8             1.0             2.0             0.0       0       0
       9             2.0             2.0             0.0       0       0
      10             3.0             0.5             0.0       0       0
      11             3.0             2.0             0.0       0       0
      12             3.0             3.0             0.0       0       0
      13             2.0             3.0             0.0       0       0
*ELEMENT_SHELL
$    eid     pid      n1      n2      n3      n4
      11       1       1       2       5       4
      12       1       2       3       6       5
      13       1       4       5       8       7
      14       1       5       6       9       8
      15       1       3      10       6       6
      21       2       9      11      12      13
*BOUNDARY_SPC_NODE
$      nid       cid      dofx      dofy      dofz     dofrx     dofry     dofrz
         1         0         1         1         0         0         0         0
        12         0         1         0         0         0         0         0
*END
