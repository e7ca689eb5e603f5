#ifndef QEN_VELLBC_POINTS_H
#define QEN_VELLBC_POINTS_H
// The integration points around a node in combined true-strain form.

#include <functional>

struct Model;

using VBPointVisit = std::function<void(const double *combined)>;
// Visits every integration point of the node's elements; the point count.
int VBForEachPointStrain(const Model *model, int node, const VBPointVisit &visit);
// Mean over those points (0 without any); the point count.
int VBMeanPointStrain(const Model *model, int node, double mean[3]);

#endif
