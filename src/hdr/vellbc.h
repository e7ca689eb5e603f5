#ifndef QEN_VELLBC_H
#define QEN_VELLBC_H
// Prescribed-strain condition: node choice, local strains at the target node,
// principal and combined strain forms (radians inside, degrees in the record).

struct Model;
struct VellBC;
struct BCNodeCell;

double VBPrincipalDirection(double angle);
// An integration-point angle turned into the model frame by the element's first
// side on the flat blank.
double VBFixAngle(const Model *model, int elem, double angle);
void VBPrincipalToCombined(double major, double minor, double angle, double *xx, double *yy, double *xy);
void VBCombinedToPrincipal(double xx, double yy, double xy, double *major, double *minor, double *angle);

int VBFindDeepestNode(const Model *model, const int *nodes, int count);
int VBChooseNode(const Model *model, const VellBC *vb);
int VBNodeAtSymmetryEnd(const Model *model, const BCNodeCell *list, int node);

void VBGetLocalStrains(const Model *model, VellBC *vb);
void VBCalculateDeltaStrains(const Model *model, VellBC *vb);
void VBCheck(const Model *model, VellBC *vb, int unused);
void VBSolveAngle(VellBC *vb);
int VBCheckStrainGradient(const Model *model, const VellBC *vb);

void VBSetupTempCopy(VellBC *vb);
void VBDiscardChanges(VellBC *vb);
void VBKeepChanges(VellBC *vb);

#endif
