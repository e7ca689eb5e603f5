// Reader of the solver's part output file and the loading of results.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <cstdlib>
#include <string>
#include <vector>

#include "PmxRecord.h"
#include "bc.h"
#include "kmi_control.h"
#include "kmo_read.h"
#include "kmo_reader.h"
#include "material.h"
#include "model.h"
#include "normals.h"
#include "postproc.h"
#include "qalloc.h"
#include "result.h"
#include "working_files.h"

namespace {

// v counts from 1. Without a control record the answer is 0, so a test such as the one in
// NodeBlock takes the option as switched off. It asks the model's own control, not the copy held
// in the Result.
int ControlValue(const Model *model, int v) { return model->control ? *KMILineValue(model->control, v) : 0; }

// Checks of a node line against the i-th node (0-based); the node or null.
Node *NodeForLine(Model *model, int i, int label, int *code) {
  if (i >= model->num_nodes) {
    std::fputs("Too many nodes in KMO file.\n", stderr);
    *code = 3;
    return nullptr;
  }
  Node *nd = model->nodes[i];
  if (nd == nullptr) {
    std::fputs("Non-existent node in KMO file.\n", stderr);
    *code = 2;
    return nullptr;
  }
  // Position and label must both agree: line i belongs to nodes[i], so the file has to list the
  // nodes in the model's order. A refused line only sets the code; the callers go on with the next
  // line, and a later refusal overwrites the earlier code.
  if (nd->label != label) {
    std::fputs("Mismatch in KMO node numbering.\n", stderr);
    *code = 1;
    return nullptr;
  }
  return nd;
}

// There is no range check here, so the caller must have made sure that token i exists.
float Value(const std::vector<std::string> &tok, std::size_t i) {
  return static_cast<float>(QenToReal(tok[i].c_str()));
}

void ReadTriple(const std::vector<std::string> &tok, std::size_t first, float *out) {
  for (int k = 0; k < 3; ++k) out[k] = Value(tok, first + k);
}

// Older files: displacements from the initial place instead of places.
void LegacyDisplacements(Model *model, KmoStream *s, int count, int *code) {
  for (int i = 0; i < count; ++i) {
    if (KmoNext(s) != QEN_LINE_TEXT) continue;
    const std::vector<std::string> &tok = KmoTokens(s);
    if (tok.size() < 7) continue;
    Node *nd = NodeForLine(model, i, QenToInt(tok[0].c_str()), code);
    if (nd == nullptr) continue;
    // The place is the initial coordinate plus the displacement: 10.0 in coord[0] and a token of
    // 2.5 give 12.5 in coord[1].
    for (int k = 0; k < 3; ++k) nd->coord[1][k] = nd->coord[0][k] + Value(tok, 1 + k);
  }
  KmoSkip(s);
}

void NodeBlock(Model *model, KmoStream *s, int count, int *code) {
  const bool udb = ControlValue(model, 8) != 0;
  for (int i = 0; i < count; ++i) {
    if (KmoNext(s) != QEN_LINE_TEXT) continue;
    const std::vector<std::string> &tok = KmoTokens(s);
    if (!(tok.size() == 7 || (udb && tok.size() >= 10))) continue;
    Node *nd = NodeForLine(model, i, QenToInt(tok[0].c_str()), code);
    if (nd == nullptr) continue;
    ReadTriple(tok, 1, nd->coord[1]);
    ReadTriple(tok, 4, nd->coord[3]);
    if (udb) ReadTriple(tok, 7, nd->coord[0]);
  }
  KmoSkip(s);
}

// A missing token leaves the value that was there before, because the current value is passed as
// the default.
void EnergyLine(Model *model, Result *r, KmoStream *s) {
  if (KmoEnded(s)) return;
  if (KmoNext(s) == QEN_LINE_TEXT) {
    const std::vector<std::string> &tok = KmoTokens(s);
    r->energy = static_cast<float>(QenTokenReal(tok, 0, r->energy));
    r->energy2 = static_cast<float>(QenTokenReal(tok, 1, r->energy2));
    model->binder_level_d = QenTokenReal(tok, 2, model->binder_level_d);
    // The record gets the address of the model's field, not a copy, so it sees later changes and
    // must not outlive the model.
    if (model->pmx != nullptr) model->pmx->punch_force = &model->binder_level_d;
  }
  KmoSkip(s);
}

// Nodes are found by label here, not by line position: label 5 is nodes[4]. Lines may therefore
// come in any order and leave nodes out. A label below 1 is reported as a non-existent node.
void NodalForces(Model *model, KmoStream *s, int *code) {
  while (KmoNext(s) == QEN_LINE_TEXT) {
    const std::vector<std::string> &tok = KmoTokens(s);
    if (tok.size() < 4) continue;
    int label = QenToInt(tok[0].c_str());
    if (label >= 1 && label - 1 >= model->num_nodes) {
      std::fputs("Too many nodes in KMO file.\n", stderr);
      *code = 3;
      continue;
    }
    Node *nd = label >= 1 ? model->nodes[label - 1] : nullptr;
    if (nd == nullptr) {
      std::fputs("Non-existent node in KMO file.\n", stderr);
      *code = 2;
      continue;
    }
    ReadTriple(tok, 1, nd->normal[3]);
  }
}

// The table grows with its lines up to the announced count.
void MappedPoints(Model *model, Result *r, KmoStream *s, int *code) {
  int count = r->num_mapped;
  // The count goes to 0 until the table is really filled, so that an early return or a failed
  // allocation never leaves a Result announcing entries it does not have.
  r->num_mapped = 0;
  if (count <= 0) {
    KmoPassBlock(s);
    return;
  }
  std::vector<ResultMappedPoint> entries;
  if (model->nodes != nullptr && !KmoEnded(s)) {
    // The size is tested before the read; the other way round, one line too many would be taken
    // once the announced count is reached.
    while (static_cast<int>(entries.size()) < count && KmoNext(s) == QEN_LINE_TEXT) {
      const std::vector<std::string> &tok = KmoTokens(s);
      ResultMappedPoint p = {0, 0.0f, 0.0f, 0.0f};
      if (tok.size() >= 4) {
        p.id = QenToInt(tok[0].c_str());
        p.x = Value(tok, 1);
        p.y = Value(tok, 2);
        p.z = Value(tok, 3);
      }
      // A line with fewer than four tokens is stored as a zero entry, so later points keep their
      // index.
      entries.push_back(p);
    }
  }
  if (!entries.empty()) {
    r->mapped = QenNew<ResultMappedPoint>(entries.size());
    if (r->mapped == nullptr) {
      *code = 4;
    } else {
      for (std::size_t k = 0; k < entries.size(); ++k) r->mapped[k] = entries[k];
      r->num_mapped = static_cast<int>(entries.size());
    }
  }
  KmoSkip(s);
}

// Stops after count lines without looking for the separator; ReadBody's closing KmoSkip does that.
void ThirdCoordinates(Model *model, KmoStream *s, int count, int *code) {
  for (int i = 0; i < count; ++i) {
    if (KmoNext(s) != QEN_LINE_TEXT) continue;
    const std::vector<std::string> &tok = KmoTokens(s);
    if (tok.size() < 4) continue;
    Node *nd = NodeForLine(model, i, QenToInt(tok[0].c_str()), code);
    if (nd != nullptr) ReadTriple(tok, 1, nd->coord[2]);
  }
}

// Block V into the Result, block VI into the model unless it has a condition.
void KmiTail(Model *model, Result *r, KmoStream *s, int *code) {
  if (r->materials == nullptr) r->materials = gfCreateMatPrpBlk();
  // This reads straight from the file and leaves s->kind untouched, so the stream state is not to
  // be relied on from here on.
  LoadMaterialProperties(s->file, r->materials, &r->control);
  // LoadKMIBlockVI destroys the condition it finds in the model. The former one is taken out first
  // and put back afterwards, and the one read from the file is then dropped.
  VellBC *former = model->vellbc;
  model->vellbc = nullptr;
  int vi = LoadKMIBlockVI(model, s->file);
  // An error from an earlier step outranks the result of block VI.
  if (*code == 0) *code = vi;
  if (former != nullptr) {
    DestroyVellBC(model->vellbc);
    model->vellbc = former;
  }
}

// Shifts coord[1] in z so that its highest node lies one gap below the lowest initial node, the
// gap being a fifth of the initial height. With zmin 0, zmax 10 and cmax 4 the gap is 2 and the
// shift (0 - 2) - 4 = -6, which brings the top from 4 to -2. Running it again on the same places
// shifts by about zero.
void AdjustForCurvedBinder(Model *model) {
  if (model == nullptr || model->nodes == nullptr || model->num_nodes < 1) return;
  bool any = false;
  float zmin = 0.0f, zmax = 0.0f, cmax = 0.0f;
  for (int n = 0; n < model->num_nodes; ++n) {
    const Node *nd = model->nodes[n];
    if (nd == nullptr) continue;
    if (!any || nd->coord[0][2] < zmin) zmin = nd->coord[0][2];
    if (!any || nd->coord[0][2] > zmax) zmax = nd->coord[0][2];
    if (!any || nd->coord[1][2] > cmax) cmax = nd->coord[1][2];
    any = true;
  }
  if (!any) return;
  model->min[2] = zmin;
  float gap = 0.2f * (zmax - zmin);
  model->binder_level[0] = gap;
  model->binder_level[1] = (zmin - gap) - cmax;
  // For this kind the levels are set but the nodes stay where they are.
  if (model->kind == 3) return;
  for (int n = 0; n < model->num_nodes; ++n)
    if (model->nodes[n] != nullptr) model->nodes[n]->coord[1][2] += model->binder_level[1];
}

// Steps from the control copy on; the Result is the model's by now.
void ReadBody(Model *model, Result *r, KmoStream *s, int *code) {
  bool copied = false;
  if (r->control_copy > 0) {
    *code = LoadControl(r->control, s->file);
    // LoadControl reads the file behind the stream's back, so the kind is set by hand. Marked as a
    // separator, the next skip reads nothing; left as text, it would swallow a whole block.
    s->kind = *code == 255 ? QEN_LINE_EOF : QEN_LINE_SEPARATOR;
    copied = true;
  } else if (model->nodes != nullptr) {
    LegacyDisplacements(model, s, r->num_nodes, code);
  } else {
    KmoSkip(s);
  }
  if (model->nodes != nullptr) NodeBlock(model, s, r->num_nodes, code);
  int blocks = KmoResultsBlock(model, s);
  // Only lack of memory is passed on; groups that were dropped do not make the load fail.
  if (blocks == 4) *code = 4;
  KmoEdgeStresses(model, s);
  // The version tests follow the order of the blocks in the file, so a step cannot be moved
  // without the later ones reading the wrong lines.
  if (r->version >= 7) EnergyLine(model, r, s);
  if (r->version >= 8 && model->nodes != nullptr && !KmoEnded(s)) NodalForces(model, s, code);
  if (r->version >= 9) MappedPoints(model, r, s, code);
  if (r->version >= 11 && r->third_coord == 1 && model->nodes != nullptr)
    ThirdCoordinates(model, s, r->num_nodes, code);
  KmoSkip(s);
  if (!KmoEnded(s) && copied) KmiTail(model, r, s, code);
}

}  // namespace

int LoadKMO(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) {
    std::fputs("Bad Arguments to ReadKMO.\n", stderr);
    return 5;
  }
  int code = 0;
  Result *r = CreateResult();
  if (r == nullptr) {
    std::fputs("Could not allocate Results structure.\n", stderr);
    AdjustForCurvedBinder(model);
    return 4;
  }
  KmoStream s = KmoOpen(stream);
  s.kind = LoadIDBlock(r->idblock, stream) == 255 ? QEN_LINE_EOF : QEN_LINE_SEPARATOR;
  code = LoadResultControl(r, stream);
  s.kind = code == 255 ? QEN_LINE_EOF : QEN_LINE_SEPARATOR;
  // The check comes before the model is touched: on a mismatch the former results stay in place.
  if (r->num_nodes != model->num_nodes) {
    DestroyResult(r);
    return 1;
  }
  // From here the model owns r and the former results are gone, even if a later step returns an
  // error. Node values already taken over are not rolled back.
  DestroyResult(model->result);
  model->result = r;
  ReadBody(model, r, &s, &code);
  AdjustForCurvedBinder(model);
  return code;
}

int LoadKMOFile(const char *path, Model *model) {
  if (path == nullptr || model == nullptr) return 1;
  // Only a regular file is read: a FIFO put under the name does not hold the run.
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return 1;
  std::FILE *f = fdopen(fd, "r");
  if (f == nullptr) {
    close(fd);
    return 1;
  }
  // Reading one character and pushing it back finds an empty file before the model's results are
  // replaced.
  int c = std::fgetc(f);
  if (c == EOF) {
    std::fclose(f);
    return 1;
  }
  std::ungetc(c, f);
  int code = LoadKMO(model, f);
  std::fclose(f);
  // Results not loaded for memory are no faulty file: memory ends the stage.
  if (code == 4) throw std::bad_alloc();
  // The codes of LoadKMO are folded into 1, so callers learn only that the load failed.
  if (code != 0) return 1;
  if (model->control == nullptr || model->control->f[KMI_F_JMI_FLAG - 1] == 0) {
    AverageNodalResults(model);
    if (MigrateIntegrationPoints(model) != 0) throw std::bad_alloc();
    UpdateSubelemZones(model);
    UpdateNodeZones(model);
    GenerateResultLimits(model);
  }
  return 0;
}

int WaitForEndOfCommunication(int count) {
  // The volatile counter keeps the loop from being optimised away. Nothing is checked while it
  // runs: a count of 10000000 means 2500000 rounds.
  for (volatile int i = 0; i < count; i += 4) {
  }
  return 0;
}

// A return of 0 does not mean that results were loaded; the state tells that, with 2 for loaded
// and 1 for a failed load. Only state 2 ends the next call early, so a failed load is tried again.
int AutoLoadResults(Model *model) {
  if (model == nullptr) return 1;
  if (model->result != nullptr && GetModelState(model, STATE_RESULTS) == 2) return 0;
  // The empty Result is made before the file is looked up, so the model has one even when 3 is
  // returned.
  if (model->result == nullptr) {
    model->result = CreateResult();
    if (model->result == nullptr) return 1;
  }
  if (model->control != nullptr && model->control->f[KMI_F_JMI_FLAG - 1] != 0) return 0;
  FileName *kmo = FindFileByType(model, FILE_KMO);
  if (kmo == nullptr || kmo->path == nullptr) return 3;
  if (model->pmx != nullptr && GetModelState(model, STATE_RESULT_LOADING) == 0)
    WaitForEndOfCommunication(10000000);
  if (LoadKMOFile(kmo->path, model) == 0) {
    SetModelState(model, STATE_RESULTS, 2);
    CalculateAllNormalsStriped(model);
    if (model->pmx != nullptr) model->pmx->recompute = 1;
  } else {
    SetModelState(model, STATE_RESULTS, 1);
  }
  return 0;
}
