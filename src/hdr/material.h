#ifndef QEN_MATERIAL_H
#define QEN_MATERIAL_H
// Material records, their curves and the geometry (property) tables.
// Values are in inch, psi and pound per cubic inch.

#include <cstdio>

struct Model;
struct KMIControl;

enum { XY_CURVE_POINTS = 1000 };

// Display record of a curve; never made by these programs.
struct DrawArea {
  void *buffer;
  int word1;
  int word2;
};

struct XYCurve {
  float pts[XY_CURVE_POINTS][2];  // x, y
  int last;                       // index of the last point
  DrawArea *draw;
  int word;
};

// Material editor's data area, read by the curve-file readers.
enum { MAT_EDIT_FIELDS = 100, MAT_EDIT_FIELD_SIZE = 20, MAT_EDIT_ROWS = 50 };
struct MatEditData {
  char text[MAT_EDIT_FIELDS][MAT_EDIT_FIELD_SIZE];
  int unit_mode;  // 0 eng fraction, 1 eng percent, 2 true fraction, 3 true percent, 4 refused
  int mode;       // 6: the table is already filled
};

struct MatPrp {
  char name[32];
  char description[256];
  float K;          // strength coefficient (line 1 value 7)
  float n;          // hardening exponent (line 1 value 5)
  float v2_1;
  float v2_2;
  float r;          // normal anisotropy (line 1 value 6)
  float yield;      // yield stress (line 1 value 4)
  float young;      // Young's modulus (line 1 value 1)
  float v2_3;
  float v2_4;
  float thickness;  // line 2 value 5
  float v2_6;
  float v2_7;
  float v3[4];      // line 3 values 1-4
  float v3_5;
  float density;    // line 3 value 6
  float v3_7;
  float unplaced;
  float poisson;    // line 1 value 2
  float r_extra[3];
  int curve_selector;  // 0 none, 1 forming limit, 2 stress-strain, 3 both
  int words[4];
  XYCurve *flc;
  XYCurve *ssc;
  int id;              // 0: never written
  MatPrp *next;
};

struct MatPrpBlk {
  MatPrp *head;
  MatPrp *tail;
  MatPrp *current;
  MatEditData *data;
  Model *model;
};

MatPrpBlk *gfCreateMatPrpBlk(void);
MatPrpBlk *CreateMatPrpBlk(void);
MatPrp *gfCreateMatPrp(MatPrpBlk *pmpb);
MatPrp *CreateMatPrp(MatPrpBlk *pmpb);
MatPrp *CreateMaterial(MatPrpBlk *pmpb, int id);
MatPrp *CreateMatHole(MatPrpBlk *pmpb);
int GetNumberOfMaterials(const Model *model);
int gfDeleteMatPrp(MatPrpBlk *pmpb);
int DestroyMaterial(MatPrpBlk *pmpb);
int DeleteFLCSSC(MatPrp *material);
int DeleteDrawArea(DrawArea *area);
// Frees the records and the data area; the block record itself stays.
int DestroyMaterialBlocks(MatPrpBlk *pmpb);
// Frees the records, the data area and the block record.
void FreeMaterialBlock(MatPrpBlk *pmpb);

// Geometry (property) table: a doubly linked list entered at any record.
struct Geometry {
  Geometry *next;
  Geometry *prev;
  int id;
  int value4;
  float value2;
  float value3;
  float value5;
};

// Readers of solver-file blocks.
int LoadMaterialProperties(std::FILE *stream, MatPrpBlk *block, KMIControl **control);
int ReadMaterialBlockV(std::FILE *stream, MatPrpBlk *block, int *count);
int LoadMaterial(MatPrp *material, std::FILE *stream);
int LoadMaterialCurves(std::FILE *stream, MatPrpBlk *block, KMIControl **control);
int ReadSSCBlockXXVI(std::FILE *stream, MatPrpBlk *block, int *count);
int ReadFLCBlockXXVII(std::FILE *stream, MatPrpBlk *block, int *count);

// Curve files.
XYCurve *ReadXYfile(const char *pfln);
int ReadPartialXYfile(const char *pfln, MatPrpBlk *matblk, int *rows);
XYCurve *ReadXYfileNew(const char *pfln, MatPrpBlk *matblk);
int CheckStringForNumbers(const char *text);

// Strain and stress conversions (fractions, not percent).
int ConvertEngToTrueStrain(float e, float *out);
int ConvertEngToTrueStress(float s, float e, float *out, int mode);
int ConvertTrueStrainToEng(float *out, float t);
int ConvertTrueToEngStress(float *out, float t, float s);
int ConvertFLCStrainUserToDB(XYCurve *source, XYCurve *dest, MatPrpBlk *block);
int ConvertFLCStrainDBToUser(XYCurve *source, XYCurve *dest, MatPrpBlk *block);

// Geometry tables.
int GetNumberOfGeometrys(const Model *model);
Geometry *CreateGeometry(Geometry *neighbour, int mode, int id, const Geometry *templ);
int DestroyGeometry(Geometry *record);
int DestroyGeometryBlocks(Geometry *record);
int LoadGeometry(Geometry *record, std::FILE *stream);
int ReadGeometryBlockVI(std::FILE *stream, Geometry **list, int count);
int LoadGeometryTables(std::FILE *stream, Geometry **list, KMIControl *control);

#endif
