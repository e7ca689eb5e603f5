#ifndef QEN_RESULT_H
#define QEN_RESULT_H
// Results of the last solve attached to a model, and the per-point formulas.

#include <cstdio>

#include "model.h"

struct IDBlock;
struct KMIControl;
struct MatPrpBlk;
struct Geometry;
struct BCState;

// Results of one integration point, or of an element as a whole.
struct IntPoint {
  float slot[RESULT_FLOAT_SLOTS];  // float slots 0-36
  int islot[RESULT_INT_SLOTS];     // 37, 38 zone codes; 39 element record: slot 36 as int
  float *jmi[2];                   // second input form only; always null here
};

struct ResultMappedPoint {
  int id;
  float x, y, z;
};

struct Result {
  int kind;
  int word;
  IDBlock *idblock;
  KMIControl *control;
  MatPrpBlk *materials;
  int num_materials;
  Geometry *geometries;
  int num_geometries;
  BCState *bc;
  ResultMappedPoint *mapped;
  void *words2[2];
  int num_mapped;
  char *title;
  int num_nodes;
  int num_elem_lines;
  int step;
  int control_copy;
  int version;
  int third_coord;
  float energy;
  float energy2;
  int flag;
  int slot_flags[RESULT_FLOAT_SLOTS];
  IntPoint max;
  IntPoint min;
  IntPoint data_max;
  IntPoint data_min;
  int spare[3];
};

Result *CreateResult(void);
int DestroyResult(Result *result);
int LoadResultControl(Result *result, std::FILE *stream);
int GenerateResultLimits(Model *model);
float CalcThicknessStrain(const IntPoint *point);
float CalcStrainRadius(const IntPoint *point);
float CalcMargin(const Model *model, const IntPoint *slots);
void IntPointUpgrade(Model *model);
double RSPrincipalDirection(double angle);
double RSFixAngle(const Model *model, int elem, double angle);
void RSPrincipalToCombined(double e1, double e2, double angle, double *x, double *y, double *xy);
void RSCombinedToPrincipal(double x, double y, double xy, double *major, double *minor, double *angle);
void MaterialTypeResult(Model *model);

#endif
