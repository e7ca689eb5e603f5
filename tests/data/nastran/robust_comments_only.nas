$ nothing but comments
/ slash comment
$GRID    1               0.0     0.0     0.0
