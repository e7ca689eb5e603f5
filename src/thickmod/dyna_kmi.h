#ifndef QEN_DYNA_KMI_H
#define QEN_DYNA_KMI_H
// Shared state of the converter's KMI writer: the unit factors, the
// material groups of block V and the numbering of the selected mesh.

#include <cstdio>
#include <vector>

#include "dyna.h"

// Factors from the model's units to inch, pound-force and psi.
struct KmiUnits {
  double length;          // inch
  double stress;          // psi
  double density;         // pound per cubic inch
  double force;           // pound-force
  double force_per_length;  // pound-force per inch
};

// One group of block V: a material with its section.
struct KmiGroup {
  const DynaMaterial *material;
  const DynaSection *section;
};

struct KmiWriter {
  Dyna *dyna;
  std::FILE *out;
  KmiUnits units;
  std::vector<KmiGroup> groups;  // one per part (one without part list); the extra copy is not listed
};

KmiUnits KmiUnitFactors(const Dyna *dyna);
// The groups of block V; 52 when a part lacks its section or material, 54
// for a value out of its range, 53 when a group's material has no usable
// hardening curve (each with its cause in the job's fault).
int KmiCollectGroups(KmiWriter *w);
// True for a curve of at least two points whose strains rise strictly after
// offset and scale.
bool KmiCurveUsable(const DynaCurve *curve);
// Mean of the section's first three thicknesses (model units).
double KmiSheetThickness(const DynaSection *section);
// Group number (from 1) of an element: its part's place in the part list.
int KmiElementGroup(const KmiWriter *w, const DynaElement *element);

// Numbers of the written mesh (from 1), 0 for an id that was not written.
int KmiNodeNumber(const Dyna *dyna, int node_id);
int KmiElementNumber(const Dyna *dyna, int element_id);
// The record of a node or element id, or null.
const DynaNode *KmiNode(const Dyna *dyna, int node_id);
const DynaElement *KmiElement(const Dyna *dyna, int element_id);

// The title line, and the separator that ends every block.
void KmiTitle(KmiWriter *w, const char *title);
void KmiSeparator(KmiWriter *w);
// A block of title and separator only.
void KmiEmptyBlock(KmiWriter *w, const char *title);

// Block writers in file order; 0 or a converter code.
int WriteBlockI(KmiWriter *w, const char *deckName, const char *kmiName);
int WriteBlockII(KmiWriter *w);
int WriteBlockIII(KmiWriter *w);
int WriteBlockIV(KmiWriter *w);
int WriteBlockV(KmiWriter *w);
int WriteBlockVIII(KmiWriter *w);
int WriteBlockXII(KmiWriter *w);
int WriteBlockXVII(KmiWriter *w);
int WriteBlockXVIII(KmiWriter *w);
int WriteBlockXXVI(KmiWriter *w);
int WriteBlockXXIX(KmiWriter *w);

// Prints a warning when the blank's parts have sections of other
// thicknesses than the sheet (its first part's).
void KmiWarnBlankSheets(const KmiWriter *w);

// Blankholder-force edges beyond the two per element that the solver takes.
int KmiDroppedEdges(const KmiWriter *w);

#endif
