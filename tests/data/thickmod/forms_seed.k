*KEYWORD
$ Deck and mesh in one text, in the keyword deck's other card forms.
$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8
$             PUNCH
$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8
*PART
punch
1,1,1
*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC_TITLE
steel
1,7.85e-9,210000.,0.3,200.,,1.5,5
*SECTION_SHELL_TITLE
sheet
1,2,,5
1.2,1.2,1.2,1.2
*DEFINE_CURVE_TITLE
hardening
5,,1.0
0.0,200.0

0.5,400.0
*INCLUDE_PATH
.
*NODE
                   1                 0.0                 0.0                 0.0
                   2                 1.0                 0.0                 0.0
          2000000000-1.0000000000000E+00 1.0000000000000E+00 0.0000000000000E+00
4,-1.0,,0.0
*ELEMENT_SHELL_THICKNESS
1,1,1,2,2000000000,4
$ thicknesses
1.2,1.2,1.2,1.2

2,1,2,2000000000,4,4
1.2 1.2 1.2
*END
