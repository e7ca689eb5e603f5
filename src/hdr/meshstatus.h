#ifndef QEN_MESHSTATUS_H
#define QEN_MESHSTATUS_H
// Mesh-check state of one model: which entities failed which of the numbered
// checks, how many failed each check, the settings the checks use, and the
// list of checks with failures.
//
// Checks 1-3 report nodes, 4-8 edges, 0 and 9-18 elements. The bit of a check
// in a failure mask is its number; entity ids in the lists are 1-based.

#include <cstddef>

struct Model;

enum { MAX_CHECK = 19 };

// Entries 0-18 name the checks, 19 and 20 are status texts.
enum { CHECK_MSG_COUNT = MAX_CHECK + 2 };
extern const char *const check_msg[CHECK_MSG_COUNT];

struct CheckListLink {
  int id;               // 1-based node, edge or element id
  unsigned int checks;  // bit k set: check k failed
  CheckListLink *next;
};

struct CheckStatus {
  int summary_selection;     // -1 after every (re)initialisation; read by nobody
  int summary_frozen;        // non-zero: the summary list is left alone
  int summary[MAX_CHECK];    // checks with failures, ascending
  int summary_count;
  CheckListLink *node_failures;
  CheckListLink *edge_failures;
  CheckListLink *elem_failures;
  CheckListLink *node_updates;  // entities marked for re-checking
  CheckListLink *edge_updates;
  CheckListLink *elem_updates;
  int count_width;           // decimal digits of the node count, at least 1
  int counters[MAX_CHECK];   // distinct failing entities per check
  // While a check runs: the failure entry of each entity id, per entity kind
  // (node, edge, element), so recording a failure needs no list walk; kept in
  // step as entries leave the failure lists; null at all other times.
  CheckListLink **lookup[3];
  int lookup_size[3];
};

struct ConfigStatus {
  float tolerance;           // coincidence and short-side tolerance
  int switches[MAX_CHECK];   // 1 runs the check, 0 skips it
  float tri_min_angle;       // degrees, check 12
  float tri_max_angle;       // check 13
  float quad_min_angle;      // check 14
  float quad_max_angle;      // check 15
  float warpage_limit;       // check 10
  float aspect_ratio_limit;  // check 11
  float spare_limits[3];     // read by no check
  float fold_angle;          // check 8 fails above 180 - fold angle
  float jacobian_limit;      // check 16
};

struct EditStatus {
  int word;
};

struct RepairStatus {
  int word;
};

struct MeshStatus {
  Model *model;       // set by the caller after creation
  int node_capacity;  // node array length grown by ExpandModelNodes, 0 until then
  void *capacity_of;  // the node array that capacity was measured on
  CheckStatus *check;
  EditStatus *edit;
  ConfigStatus *config;
  RepairStatus *repair;
};

// Records. A null result means no memory (nothing is left allocated).
MeshStatus *CreateMeshStatus(void);
// Also clears the model's link to the status; the model is not touched
// otherwise.
int DestroyMeshStatus(MeshStatus *ms);
CheckStatus *CreateCheckStatus(void);
int DestroyCheckStatus(MeshStatus *ms);
ConfigStatus *CreateConfigStatus(void);
int DestroyConfigStatus(ConfigStatus *config);
EditStatus *CreateEditStatus(void);
int DestroyEditStatus(EditStatus *edit);
RepairStatus *CreateRepairStatus(void);
int DestroyRepairStatus(RepairStatus *repair);
// Frees all six lists and resets every counter and the summary list.
int ClearCheckStatus(MeshStatus *ms);

// Failure bookkeeping; check 0-18, entity id 1-based.
void SetCheckFailure(MeshStatus *ms, int check, int id);
// Clears the bit only; the entry stays, even with an empty mask.
void ClearCheckFailure(MeshStatus *ms, int check, int id);
// Address of the head of the failure (update) list of the check's entity kind.
CheckListLink **GetFailureList(MeshStatus *ms, int check);
CheckListLink **GetUpdateList(MeshStatus *ms, int check);
// From the given slot on, the first slot whose entry has the check's bit,
// else the terminating null slot.
CheckListLink **FindCheckListByCheck(CheckListLink **list, int check);
// Unlinks and returns the entry in the slot; null for an empty slot.
CheckListLink *RemoveCheckListLink(CheckListLink **list);
// Pushes the entry at the head of the list.
void InsertCheckListLink(CheckListLink **list, CheckListLink *link);
// Puts an entry taken from the update list back into the failure list of the
// check's entity kind; an entry already there for the id takes its mask.
void ReturnToFailures(MeshStatus *ms, int check, CheckListLink *link);
// Frees every entry of the list whose mask is empty.
void CompactCheckFailures(MeshStatus *ms, CheckListLink **list);
// Frees the six lists of a check record and nulls their heads.
void DestroyCheckLists(CheckStatus *chk);
// Id lookup of the failure lists, built from what they hold; without memory
// the lists are searched as usual.
void BeginFailureLookup(MeshStatus *ms);
void EndFailureLookup(CheckStatus *chk);

// Summary list of the checks with failures.
void FillMeshDialogList(MeshStatus *ms);
void ClearDialogList(MeshStatus *ms);
// The display line of one check: its failure count right-aligned in the count
// width, " - ", its name. Returns the snprintf result.
int FormatCheckSummaryLine(const CheckStatus *chk, int check, char *buf, std::size_t size);

// Incremental bookkeeping; neither program uses it.
void ClearCheckType(MeshStatus *ms, int check);
void RemoveCheck(MeshStatus *ms, CheckListLink **list, int id);
void MarkNodeForUpdate(MeshStatus *ms, int node_id);
void RenumberEdgeCheck(MeshStatus *ms, int old_id, int new_id);
// Makes room for add_n_nodes more nodes and raises the node count; 1 done,
// 0 no memory (nothing changed). The new node entries are left null: no node
// records are made, so the caller must fill them before anything walks the
// nodes (a sort or a check would otherwise meet null nodes).
int ExpandModelNodes(MeshStatus *ms, int add_n_nodes);

// Diagnostics hooks that show nothing.
void DumpCheckContents(void);
void DisplayCheckString(int text);

#endif
