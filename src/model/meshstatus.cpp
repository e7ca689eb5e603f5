// Mesh status records, the summary list of checks with failures, and the
// growth of a model's node array.
#include "meshstatus.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "model.h"
#include "qalloc.h"
#include "qassert.h"

// Looked up by check number in FormatCheckSummaryLine, so the order must match the counters. The
// text is passed as a %s argument, and the asterisks are printed as they stand.
const char *const check_msg[CHECK_MSG_COUNT] = {
    "Repeated Node",
    "Free Node",
    "Coincident Node",
    "Area Ratio at Node *",
    "Midside Node Position *",
    "Edge Curvature *",
    "Bifurcation",
    "Connectivity Splits",
    "Folded Element",
    "Duplicate Element",
    "Warpage *",
    "Aspect Ratio *",
    "Tri Min Angle *",
    "Tri Max Angle *",
    "Quad Min Angle *",
    "Quad Max Angle *",
    "Jacobian Ratio",
    "Ill-Shaped Element",
    "Multiple Mesh",
    "Mesh Check Completed",
    "Updating Mesh Check",
};

namespace {

// Resets the fields without freeing anything. The list pointers are simply overwritten, so a
// record in use must have its lists released first, as ClearCheckStatus does.
void InitCheckStatus(CheckStatus *chk) {
  chk->summary_selection = -1;
  chk->summary_frozen = 0;
  for (int k = 0; k < MAX_CHECK; k++) {
    chk->summary[k] = 0;
    chk->counters[k] = 0;
  }
  chk->summary_count = 0;
  chk->node_failures = chk->edge_failures = chk->elem_failures = nullptr;
  chk->node_updates = chk->edge_updates = chk->elem_updates = nullptr;
  chk->count_width = 0;
}

}  // namespace

// Builds the status with its four sub-records, or returns null with nothing left allocated.
MeshStatus *CreateMeshStatus(void) {
  MeshStatus *ms = QenNew<MeshStatus>();
  if (!ms) return nullptr;
  ms->check = CreateCheckStatus();
  // Each record is attempted only if the one before it was made, so a null at any stage carries
  // through to repair and the single test below covers all four.
  ms->edit = ms->check ? CreateEditStatus() : nullptr;
  ms->config = ms->edit ? CreateConfigStatus() : nullptr;
  ms->repair = ms->config ? CreateRepairStatus() : nullptr;
  if (!ms->repair) {
    // The records are still empty, so a plain release is enough.
    std::free(ms->check);
    std::free(ms->edit);
    std::free(ms->config);
    std::free(ms);
    return nullptr;
  }
  return ms;
}

int DestroyMeshStatus(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  // Takes the whole status, not just the check record, because ClearCheckStatus needs it; so this
  // runs while ms is still intact.
  DestroyCheckStatus(ms);
  DestroyEditStatus(ms->edit);
  DestroyConfigStatus(ms->config);
  DestroyRepairStatus(ms->repair);
  // The model points back at this status; the link is cut before the memory goes.
  if (ms->model) ms->model->mesh_status = nullptr;
  std::free(ms);
  return 0;
}

CheckStatus *CreateCheckStatus(void) {
  CheckStatus *chk = QenNew<CheckStatus>();
  if (chk) InitCheckStatus(chk);
  return chk;
}

int DestroyCheckStatus(MeshStatus *ms) {
  if (!ms || !ms->check) return 0;
  ClearCheckStatus(ms);
  std::free(ms->check);
  ms->check = nullptr;
  return 0;
}

// Starts with every check switched on and default limits: angles from 15 to 150 for both triangles
// and quads, warpage 25, aspect ratio 16.
ConfigStatus *CreateConfigStatus(void) {
  ConfigStatus *config = QenNew<ConfigStatus>();
  if (!config) return nullptr;
  config->tolerance = 0.0f;
  for (int k = 0; k < MAX_CHECK; k++) config->switches[k] = 1;
  config->tri_min_angle = 15.0f;
  config->tri_max_angle = 150.0f;
  config->quad_min_angle = 15.0f;
  config->quad_max_angle = 150.0f;
  config->warpage_limit = 25.0f;
  config->aspect_ratio_limit = 16.0f;
  config->spare_limits[0] = 0.2f;
  config->spare_limits[1] = 0.5f;
  config->spare_limits[2] = 5.0f;
  config->fold_angle = 15.0f;
  config->jacobian_limit = 0.25f;
  return config;
}

int DestroyConfigStatus(ConfigStatus *config) {
  std::free(config);
  return 0;
}

EditStatus *CreateEditStatus(void) {
  return QenNew<EditStatus>();
}

int DestroyEditStatus(EditStatus *edit) {
  std::free(edit);
  return 0;
}

RepairStatus *CreateRepairStatus(void) {
  RepairStatus *repair = QenNew<RepairStatus>();
  if (repair) repair->word = 19;
  return repair;
}

int DestroyRepairStatus(RepairStatus *repair) {
  std::free(repair);
  return 0;
}

// Empties the check record but keeps it allocated for further use.
int ClearCheckStatus(MeshStatus *ms) {
  if (!ms || !ms->check) return 0;
  DestroyCheckLists(ms->check);
  EndFailureLookup(ms->check);
  ClearDialogList(ms);
  // Comes last, since it nulls the list pointers the calls above may still need. It also lifts
  // summary_frozen, which makes ClearDialogList leave the summary alone.
  InitCheckStatus(ms->check);
  return 0;
}

// Writes one summary line and returns snprintf's result, the full length even if the buffer cut it
// short. A count of 7 for check 0 with width 3 gives "  7 - Repeated Node" and 19. Bad arguments
// return 0, with an empty string if there is a buffer.
int FormatCheckSummaryLine(const CheckStatus *chk, int check, char *buf, std::size_t size) {
  if (!buf || size == 0) return 0;
  buf[0] = '\0';
  if (!chk || check < 0 || check >= MAX_CHECK) return 0;
  int width = chk->count_width;
  // A negative width would make printf align the number to the left, so it is raised to 0.
  if (width < 0) width = 0;
  if (width > 32) width = 32;
  return std::snprintf(buf, size, "%*d - %s", width, chk->counters[check], check_msg[check]);
}

// Lists the numbers of the checks that have failures, in ascending order: nonzero counters at 1
// and 4 give summary {1, 4} and a count of 2.
void FillMeshDialogList(MeshStatus *ms) {
  QEN_ASSERT(ms != NULL);
  CheckStatus *chk = ms->check;
  QEN_ASSERT(chk != NULL);
  // A list already filled is not rebuilt when counters change; ClearDialogList has to empty it
  // first.
  if (chk->summary_frozen || chk->summary_count > 0) return;
  // The display lines are composed on demand (FormatCheckSummaryLine); these
  // programs have no summary display.
  for (int k = 0; k < MAX_CHECK; k++)
    if (chk->counters[k] != 0) chk->summary[chk->summary_count++] = k;
}

void ClearDialogList(MeshStatus *ms) {
  if (!ms || !ms->check) return;
  CheckStatus *chk = ms->check;
  if (chk->summary_frozen) return;
  chk->summary_selection = -1;
  for (int k = 0; k < MAX_CHECK; k++) chk->summary[k] = 0;
  chk->summary_count = 0;
}

// Adds add_n_nodes slots to the model's node array and returns 1, or 0 with model and status
// unchanged. num_nodes covers the new slots at once, so the caller has to put nodes in them before
// walking the array.
int ExpandModelNodes(MeshStatus *ms, int add_n_nodes) {
  QEN_ASSERT(ms != NULL);
  Model *model = ms->model;
  QEN_ASSERT(model != NULL);
  QEN_ASSERT(add_n_nodes > 0);
  const int old_count = model->num_nodes;
  // Leaves room for the 1000 spare slots too, so neither sum below can overflow an int.
  if (old_count < 0 || add_n_nodes > INT_MAX - 1000 - old_count) return 0;
  // Kept in a local so that a failed growth leaves the status as it was. A
  // capacity measured on an array that has since been replaced says nothing.
  const bool same_array = ms->capacity_of == static_cast<void *>(model->nodes);
  int capacity = ms->node_capacity == 0 || !same_array ? old_count : ms->node_capacity;
  const int needed = old_count + add_n_nodes;
  if (needed > capacity) {
    // The spare slots save later reallocations: 500 nodes plus 20 allocates 1520, and adding 900
    // more then needs 1420 and fits.
    capacity = needed + 1000;
    Node **nodes = QenResize(model->nodes, (std::size_t)capacity);
    if (!nodes) return 0;
    // realloc does not clear the part it adds, and null is what marks a slot as empty.
    for (int i = old_count; i < capacity; i++) nodes[i] = nullptr;
    model->nodes = nodes;
  }
  ms->node_capacity = capacity;
  ms->capacity_of = model->nodes;
  model->num_nodes = needed;
  return 1;
}

void DumpCheckContents(void) {}

void DisplayCheckString(int text) {
  (void)text;
}
