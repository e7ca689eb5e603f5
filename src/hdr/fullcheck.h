#ifndef QEN_FULLCHECK_H
#define QEN_FULLCHECK_H
// The full mesh check and the re-checking operations. Failures go to the
// status's check record; the settings come from its config record.

struct MeshStatus;

// Clears the check record, sets the count width and the tolerance, and runs
// every switched-on check over the whole model in a fixed order. Numbers the
// free-edge loops (check 7) and labels the regions (check 18) on the way.
// The nodes must have been sorted on the current coordinates.
void FullMeshCheck(MeshStatus *ms);
// Re-runs one check over the whole model with the stored tolerance;
// check 19 refills the summary list only.
void PerformCheckType(MeshStatus *ms, int check);
// Re-checks the entities marked for update, re-verifies coincident nodes and
// re-runs the whole-model checks 6, 7 and 18.
void UpdateChecks(MeshStatus *ms);
// Re-runs check 8 over all edges.
void UpdateEdgeAngles(MeshStatus *ms);

#endif
