#ifndef QEN_POSTPROC_H
#define QEN_POSTPROC_H
// Post-processing of the results read from a KMO file: derived point values,
// nodal averages, the fixed record layout per element and the zone slots.

struct Model;

enum { SUB_RESULT_BYTES = 111 };  // per record of an element's point array

void AverageNodalResults(Model *model);
// Every element's points in the fixed layout; 0, or 1 when memory ran out
// (the elements not reached keep their points as read).
int MigrateIntegrationPoints(Model *model);
void UpdateSubelemZones(Model *model);
void UpdateNodeZones(Model *model);
// Colour of the i-th of n welded-blank materials; returns its index 0-9.
int ColorOfTWB(int i, int n, unsigned char *red, unsigned char *green, unsigned char *blue);

// Slots 15-23 of a node or sub-element: the initial place and the
// displacement to the current one (z less the curved-binder gap).
void PlaceAndDisplacement(const Model *model, const float *initial, const float *current, float *slots);

#endif
