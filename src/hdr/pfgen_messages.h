#ifndef QEN_PFGEN_MESSAGES_H
#define QEN_PFGEN_MESSAGES_H
// Console lines of a pfgen run that name configuration values: design and
// material values outside their meaningful range, the counts of a run that
// designed no profile, and the node that carries the prescribed strain.

#include <cstdio>

struct CauseLines;
struct DesignParameters;
struct Model;
struct ProfileStageReport;
struct RunMaterial;

// One "WARNING:" line per design value outside its meaningful range, with
// its line, place, value and what the run does with it: the run goes on
// with every value. Returns the number of lines.
int WarnOddDesignValues(const DesignParameters &dp, std::FILE *out);
// The same for the material of line 5: a negative yield stress.
int WarnOddMaterialValues(const RunMaterial &material, std::FILE *out);

// After "no section profile could be designed": the counts of the last
// design pass and the values that move the window of parts that design, or,
// when most sections of the last attempt have no room for their shape, the
// radius that lands them.
void PrintNoProfileCounts(const ProfileStageReport &report, int dropped_after_shift, const DesignParameters &dp,
                          std::FILE *out);

// After the node account, when the design refused its attempt with the
// draw bead for too many profiles without a landing: how many (below 100
// sections one refuses it), and for each attempt, of the sections it left
// without a landing, how many would land beyond the binder's edge (with how
// much further the binder must reach, and for the first attempt the draw
// bead that lands them), how many are shorter than their material wherever
// they land, and how many have no shape at the binder's edge (with the
// radius that lands those without room).
void PrintRefusedDrawBead(const ProfileStageReport &report, const DesignParameters &dp, std::FILE *out);

// The node account's words for the nodes the design left without a
// landing: the raise its last attempt left them at and why the raise
// stopped there; for those that a raise it did not try lands, that raise
// and the value of the configuration that lands them, or that none is found.
void RaiseCauseLines(const ProfileStageReport &report, const DesignParameters &dp, CauseLines *lines);

// The node of the part's prescribed strain: its number (its place in the
// part file), GRID id and coordinates, and whether the configured node was
// replaced by the centroid node. Nothing when the part has no active one.
void PrintPrescribedStrainNode(const Model *part, int configured_node, std::FILE *out);

#endif
