// Runs the mesh checks over a model: all of them in a fixed order, one check
// type again, or only what was marked for re-checking.
#include "fullcheck.h"

#include <initializer_list>
#include <vector>

#include "connectivity.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "qassert.h"

namespace {

// The values index config->switches and are stored with each failure, so they cannot be renumbered
// here alone. The minimum and maximum angle checks of a shape must stay adjacent, as
// UpdateElemCheck steps from one to the other.
enum {
  CHK_REPEATED_NODE = 0,
  CHK_FREE_NODE = 1,
  CHK_COINCIDENT = 2,
  CHK_BIFURCATION = 6,
  CHK_SPLITS = 7,
  CHK_FOLDED = 8,
  CHK_DUPLICATE = 9,
  CHK_WARPAGE = 10,
  CHK_ASPECT = 11,
  CHK_TRI_MIN = 12,
  CHK_TRI_MAX = 13,
  CHK_QUAD_MIN = 14,
  CHK_QUAD_MAX = 15,
  CHK_JACOBIAN = 16,
  CHK_ILL_SHAPED = 17,
  CHK_MULTI_MESH = 18
};

// Order of the full check before the corner-angle checks.
const int kFullOrder[] = {CHK_DUPLICATE, CHK_REPEATED_NODE, CHK_FREE_NODE, CHK_COINCIDENT,
                          CHK_WARPAGE,   CHK_ASPECT,        CHK_JACOBIAN,  CHK_BIFURCATION,
                          CHK_SPLITS,    CHK_FOLDED,        CHK_ILL_SHAPED, CHK_MULTI_MESH};

// Element checks that the update of one element re-runs, in order.
const int kElemUpdateOrder[] = {CHK_REPEATED_NODE, CHK_DUPLICATE, CHK_WARPAGE,
                                CHK_ASPECT,        CHK_JACOBIAN,  CHK_ILL_SHAPED};

bool On(const MeshStatus *ms, int check) {
  return ms->config->switches[check] != 0;
}

// Each division by ten drops one digit: 1234, 123, 12, 1 gives a width of 4. Zero gives 1.
int DecimalDigits(int n) {
  int width = 1;
  for (; n >= 10; n /= 10) width++;
  return width;
}

// Any check other than the free-node one is treated as the coincidence test, so callers pass just
// these two. Positions are 0-based, and an empty slot does not fail.
bool NodeFails(const MeshStatus *ms, int check, int pos) {
  const Model *model = ms->model;
  if (!ModelNode(model, pos + 1)) return false;
  if (check == CHK_FREE_NODE) return IsFreeNode(model, pos) != 0;
  return IsCoincidentNode(model, pos, ms->config->tolerance) != 0;
}

bool EdgeFails(const MeshStatus *ms, int check, int pos) {
  const Model *model = ms->model;
  if (!ModelEdge(model, pos + 1)) return false;
  if (check == CHK_BIFURCATION) return CheckBifurcation(model, pos) != 0;
  // With a fold angle of 30 the limit is 150: an adjacency angle of 160 fails, and exactly 150
  // passes.
  return AdjacencyAngle(model, pos) > 180.0f - ms->config->fold_angle;
}

// All limits are strict, so a value equal to its limit passes. The kind is tested before warpage
// and Jacobian are computed, which keeps those two to quadrilaterals. The multiple-mesh case reads
// region labels and needs PreProcessMultiMesh to have run first.
bool ElementFails(const MeshStatus *ms, int check, int pos) {
  const Model *model = ms->model;
  const ConfigStatus *config = ms->config;
  const Element *el = ModelElement(model, pos + 1);
  if (!el) return false;
  switch (check) {
    case CHK_DUPLICATE: return DuplicateElement(model, pos) != 0;
    case CHK_REPEATED_NODE: return DuplicateNode(model, pos) != 0;
    case CHK_WARPAGE: return el->kind == ELEM_QUAD4 && WarpageAngle(model, pos) > config->warpage_limit;
    case CHK_ASPECT: return AspectRatio(model, pos, config->tolerance) > config->aspect_ratio_limit;
    case CHK_JACOBIAN: return el->kind == ELEM_QUAD4 && PlanarJacobian(model, pos) < config->jacobian_limit;
    case CHK_ILL_SHAPED: return CheckIllShaped(model, pos) != 0;
    case CHK_MULTI_MESH: return CheckMultipleMeshes(model, pos) != 0;
    default: return false;
  }
}

// Corner-angle check of an element with n corners; checks 12 and 13 belong to
// triangles, 14 and 15 to quadrilaterals.
bool AngleFails(const ConfigStatus *config, int check, const float *angles, int n) {
  const bool tri = check == CHK_TRI_MIN || check == CHK_TRI_MAX;
  // A corner count that does not match the check is no failure. This lets RunAngleChecks try all
  // four checks on every element.
  if (n != (tri ? 3 : 4)) return false;
  const bool is_min = check == CHK_TRI_MIN || check == CHK_QUAD_MIN;
  const float limit = tri ? (is_min ? config->tri_min_angle : config->tri_max_angle)
                          : (is_min ? config->quad_min_angle : config->quad_max_angle);
  // One corner beyond the limit is enough. With a triangle minimum of 30, angles of 29, 61 and 90
  // fail at the first corner.
  for (int k = 0; k < n; k++)
    if (is_min ? angles[k] < limit : angles[k] > limit) return true;
  return false;
}

// Coincidence is tried for all nodes in one pass. CoincidentNodes returns 0 when it cannot do
// that, for instance when the sorted chain is out of order, and each node is then tested on its
// own.
void RunNodeCheck(MeshStatus *ms, int check) {
  const Model *model = ms->model;
  std::vector<unsigned char> flags;
  bool all_at_once = false;
  if (check == CHK_COINCIDENT && model->num_nodes > 0) {
    flags.assign(static_cast<std::size_t>(model->num_nodes), 0);
    all_at_once = CoincidentNodes(model, ms->config->tolerance, flags.data()) != 0;
  }
  for (int i = 0; i < model->num_nodes; i++) {
    const bool fails = all_at_once ? flags[i] != 0 && ModelNode(model, i + 1) : NodeFails(ms, check, i);
    if (fails) SetCheckFailure(ms, check, i + 1);
  }
}

void RunEdgeCheck(MeshStatus *ms, int check) {
  for (int i = 0; i < ms->model->num_edges; i++)
    if (EdgeFails(ms, check, i)) SetCheckFailure(ms, check, i + 1);
}

void RunElementCheck(MeshStatus *ms, int check) {
  for (int i = 0; i < ms->model->num_elems; i++)
    if (ElementFails(ms, check, i)) SetCheckFailure(ms, check, i + 1);
}

// The corner-angle checks over all elements; only = -1 runs every
// switched-on one of 12 to 15, otherwise just that check.
void RunAngleChecks(MeshStatus *ms, int only) {
  // The angles of an element are computed once and shared by the checks that apply to it.
  const Model *model = ms->model;
  for (int i = 0; i < model->num_elems; i++) {
    if (!ModelElement(model, i + 1)) continue;
    float angles[4];
    const int n = InteriorAngles(model, i, angles);
    for (int check = CHK_TRI_MIN; check <= CHK_QUAD_MAX; check++) {
      if ((only >= 0 && check != only) || !On(ms, check)) continue;
      if (AngleFails(ms->config, check, angles, n)) SetCheckFailure(ms, check, i + 1);
    }
  }
}

// Adds failures without removing old ones, so callers clear the check first. Apart from the angle
// checks, which test their switches themselves, the switch is also left to the caller.
void RunCheckStep(MeshStatus *ms, int check) {
  switch (check) {
    case CHK_FREE_NODE:
    case CHK_COINCIDENT: RunNodeCheck(ms, check); break;
    case CHK_BIFURCATION:
    case CHK_FOLDED: RunEdgeCheck(ms, check); break;
    // This pass records its own failures while it numbers the loops, so no edge loop follows.
    case CHK_SPLITS: PreProcessConnectivity(ms->model); break;
    case CHK_MULTI_MESH:
      // The regions are labelled anew before they are tested; if that fails for lack of memory, no
      // element is reported.
      if (PreProcessMultiMesh(ms->model)) RunElementCheck(ms, check);
      break;
    case CHK_TRI_MIN:
    case CHK_TRI_MAX:
    case CHK_QUAD_MIN:
    case CHK_QUAD_MAX: RunAngleChecks(ms, check); break;
    case 3:
    case 4:
    case 5: break;  // named checks without a test
    default: RunElementCheck(ms, check); break;
  }
}

// Clearing first removes a failure that has been cured, and a standing one is then entered afresh.
// The caller has worked out the result before either step.
void RecheckOne(MeshStatus *ms, int check, int id, bool fails) {
  ClearCheckFailure(ms, check, id);
  if (fails) SetCheckFailure(ms, check, id);
}

// A change to one node can cure its partner, which nobody marked. So every recorded coincidence is
// tested again, not just those of the marked nodes.
void UpdateCoincidentNodes(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  for (CheckListLink **slot = FindCheckListByCheck(&ms->check->node_failures, CHK_COINCIDENT); *slot;
       slot = FindCheckListByCheck(&(*slot)->next, CHK_COINCIDENT)) {
    const int id = (*slot)->id;
    // The walk goes on through this link's next pointer, so the link has to stay in the list when
    // its failure is cleared. UpdateChecks compacts the lists later.
    if (!NodeFails(ms, CHK_COINCIDENT, id - 1)) ClearCheckFailure(ms, CHK_COINCIDENT, id);
  }
}

void UpdateNodeCheck(MeshStatus *ms, int node_id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(node_id >= 1 && node_id <= ms->model->num_nodes);
  for (int check : {CHK_FREE_NODE, CHK_COINCIDENT})
    if (On(ms, check)) RecheckOne(ms, check, node_id, NodeFails(ms, check, node_id - 1));
}

// Just the fold angle is re-run for a single edge. Bifurcation is repeated for the whole model by
// UpdateChecks.
void UpdateEdgeCheck(MeshStatus *ms, int edge_id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(edge_id >= 1 && edge_id <= ms->model->num_edges);
  if (On(ms, CHK_FOLDED)) RecheckOne(ms, CHK_FOLDED, edge_id, EdgeFails(ms, CHK_FOLDED, edge_id - 1));
}

// Re-runs what can be judged from one element. The multiple-mesh check is left out because its
// labels depend on the whole mesh.
void UpdateElemCheck(MeshStatus *ms, int elem_id) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(elem_id >= 1 && elem_id <= ms->model->num_elems);
  const int pos = elem_id - 1;
  for (int check : kElemUpdateOrder)
    if (On(ms, check)) RecheckOne(ms, check, elem_id, ElementFails(ms, check, pos));
  if (!ModelElement(ms->model, pos + 1)) return;
  float angles[4];
  const int n = InteriorAngles(ms->model, pos, angles);
  if (n != 3 && n != 4) return;
  // Three corners select checks 12 and 13, four corners 14 and 15.
  const int first = n == 3 ? CHK_TRI_MIN : CHK_QUAD_MIN;
  for (int check = first; check <= first + 1; check++)
    if (On(ms, check)) RecheckOne(ms, check, elem_id, AngleFails(ms->config, check, angles, n));
}

// Each marked entry goes back to the failure list with its mask and is
// re-checked there.
void DrainUpdates(MeshStatus *ms, CheckListLink **updates, int check, void (*recheck)(MeshStatus *, int)) {
  while (*updates) {
    CheckListLink *link = RemoveCheckListLink(updates);
    // The id is taken before the link is handed over to the failure list. Each pass removes one
    // entry, so the loop ends once the updates are used up.
    const int id = link->id;
    ReturnToFailures(ms, check, link);
    recheck(ms, id);
  }
}

}  // namespace

// Starts from nothing: old results are cleared and the tolerance is computed before the
// coincidence and aspect checks read it. Failures are entered between the begin and end of the
// lookup, and the dialog list is filled last from the finished results.
void FullMeshCheck(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->model != NULL);
  QEN_ASSERT(ms->check);
  QEN_ASSERT(ms->config);
  Model *model = ms->model;
  ClearCheckStatus(ms);
  // The width follows the node count: 12500 nodes give 5.
  ms->check->count_width = DecimalDigits(model->num_nodes);
  ms->config->tolerance = CoincidenceTolerance(model);
  ClearDialogList(ms);
  BeginFailureLookup(ms);
  for (int check : kFullOrder)
    if (On(ms, check)) RunCheckStep(ms, check);
  // These come after the fixed order because one pass over the elements serves all four.
  RunAngleChecks(ms, -1);
  EndFailureLookup(ms->check);
  FillMeshDialogList(ms);
}

// Repeats one check with the tolerance already stored. The dialog list is not refilled here; a
// call with MAX_CHECK does that and nothing else.
void PerformCheckType(MeshStatus *ms, int check) {
  QEN_ASSERT(ms);
  QEN_ASSERT(ms->model);
  QEN_ASSERT(ms->check);
  QEN_ASSERT(ms->config);
  if (check == MAX_CHECK) {
    FillMeshDialogList(ms);
    return;
  }
  if (check < 0 || check >= MAX_CHECK || !On(ms, check)) return;
  BeginFailureLookup(ms);
  ClearCheckType(ms, check);
  RunCheckStep(ms, check);
  EndFailureLookup(ms->check);
}

// Brings the results up to date after edits. Marked nodes, edges and elements are re-checked one
// by one, while bifurcation, splits and multiple meshes are cleared and run over the whole model.
// A missing configuration leaves everything as it was, marks included.
void UpdateChecks(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  QEN_ASSERT(ms->check != NULL);
  if (!ms->config) return;
  CheckStatus *chk = ms->check;
  ClearDialogList(ms);
  if (ms->model) BeginFailureLookup(ms);
  UpdateCoincidentNodes(ms);
  DrainUpdates(ms, &chk->node_updates, CHK_FREE_NODE, UpdateNodeCheck);
  DrainUpdates(ms, &chk->edge_updates, CHK_FOLDED, UpdateEdgeCheck);
  DrainUpdates(ms, &chk->elem_updates, CHK_REPEATED_NODE, UpdateElemCheck);
  for (int check : {CHK_BIFURCATION, CHK_SPLITS, CHK_MULTI_MESH}) {
    if (!On(ms, check)) continue;
    ClearCheckType(ms, check);
    RunCheckStep(ms, check);
  }
  // Compacting waits until the last check has run, since the walks above need their links in
  // place. The dialog list is filled after it.
  CompactCheckFailures(ms, &chk->node_failures);
  CompactCheckFailures(ms, &chk->edge_failures);
  CompactCheckFailures(ms, &chk->elem_failures);
  EndFailureLookup(chk);
  FillMeshDialogList(ms);
}

// Repeats the fold check for all edges, as after a change of the fold angle. Other results and the
// dialog list are left alone.
void UpdateEdgeAngles(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  if (!ms->model || !ms->check || !ms->config || !On(ms, CHK_FOLDED)) return;
  BeginFailureLookup(ms);
  ClearCheckType(ms, CHK_FOLDED);
  RunEdgeCheck(ms, CHK_FOLDED);
  EndFailureLookup(ms->check);
}
