// Block II of the solver part input file: the control lines.
#include <cstdio>
#include <vector>

#include "bc.h"
#include "kmi_control.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "model.h"

namespace {

// Writes block II of the part input file: a title, a first line of 30 numbers, then continuation
// lines of six. SaveKMIBlockII and SaveJMIBlockII share the start of the first line and the first
// four continuation lines, and differ in the values they replace and in the lines at the end. Both
// first adjust the model's own control record through PrepareRecord, so saving changes the model.
void WriteValues(std::FILE *stream, const std::vector<int> &values) {
  for (int v : values) std::fprintf(stream, "%d ", v);
  std::fprintf(stream, "\n");
}

// The writers' fixed changes to the record before it is written.
void PrepareRecord(KMIControl *c) {
  if (*KMIContValue(c, 1, 5) == 0) *KMIContValue(c, 1, 5) = 2;
  *KMIContValue(c, 3, 5) = 1;
}

int AutoBendValue(const Model *model) {
  int v = *KMIContValue(model->control, 5, 5);
  // With the block II mode at 0, a stored 1 is written as 5. The record itself is not changed.
  return GetModelState(model, STATE_BLOCK2_MODE) == 0 ? v + 4 : v;
}

std::vector<int> FirstLineStart(const Model *model) {
  KMIControl *c = model->control;
  // The third number is the fourth plus one: a stored 4 is written as 5 and 4.
  return {model->num_nodes, model->num_elems, *KMILineValue(c, 3) + 1, *KMILineValue(c, 3)};
}

std::vector<int> ContinuationLines(const Model *model, bool part_form) {
  KMIControl *c = model->control;
  auto C = [c](int k, int v) { return *KMIContValue(c, k, v); };
  return {4, 3, 3, C(1, 4), C(1, 5), 1,
          C(2, 1), C(2, 2), C(2, 3), C(2, 4), C(2, 5), 1,
          22, C(3, 2), part_form ? 0 : C(3, 3), C(3, 4), C(3, 5), 1,
          C(4, 1), C(4, 2), C(4, 3), 0, 0, 1};
}

// The number of values must be a multiple of six, since each pass takes six without checking the
// end. The callers pass 24, 12 or 6.
void WriteLines(std::FILE *stream, const std::vector<int> &values) {
  for (std::size_t i = 0; i < values.size(); i += 6)
    WriteValues(stream, std::vector<int>(values.begin() + i, values.begin() + i + 6));
}

}  // namespace

int SaveKMIBlockII(Model *model, std::FILE *stream) {
  if (!model || !stream || !model->control) return 1;
  KMIControl *c = model->control;
  // This must come before the lines are gathered, because they read the values it changes.
  PrepareRecord(c);
  const bool part = model->kind == 3;
  std::vector<int> line1 = FirstLineStart(model);
  for (int v = 5; v <= 22; ++v) line1.push_back(*KMILineValue(c, v));
  // Takes the place of value 23. It is 0 unless the model has both boundary data and a result.
  line1.push_back(model->vellbc && model->result ? model->vellbc->active : 0);
  line1.push_back(*KMILineValue(c, 24));
  line1.push_back(*KMILineValue(c, 25));
  // A model of kind 3 gets -2 here whatever the record holds; the same test blanks one value in
  // the third continuation line.
  line1.push_back(part ? -2 : *KMILineValue(c, 26));
  line1.push_back(0);
  line1.push_back(*KMILineValue(c, 28));
  line1.push_back(0);
  line1.push_back(1);
  std::fprintf(stream, "block II  Control Line \n");
  WriteValues(stream, line1);
  WriteLines(stream, ContinuationLines(model, part));
  auto C = [c](int k, int v) { return *KMIContValue(c, k, v); };
  // The sixth number is 1 on the continuation lines before this and 0 on the final one, so a line
  // added at the end must move that 0.
  WriteLines(stream, {C(5, 1), C(5, 2), C(5, 3), C(5, 4), AutoBendValue(model), 1,
                      C(6, 1), C(6, 2), C(6, 3), C(6, 4), 0, 0});
  KMIEndBlock(stream);
  return 0;
}

int SaveJMIBlockII(Model *model, std::FILE *stream) {
  if (!model || !stream || !model->control) return 1;
  KMIControl *c = model->control;
  PrepareRecord(c);
  std::vector<int> line1 = FirstLineStart(model);
  // Values 5 to 29 go out as stored, with none replaced as in the KMI form; with the four before
  // and the 1 after, the line again has 30 numbers.
  for (int v = 5; v <= 29; ++v) line1.push_back(*KMILineValue(c, v));
  line1.push_back(1);
  std::fprintf(stream, "block II  Control Line \n");
  WriteValues(stream, line1);
  WriteLines(stream, ContinuationLines(model, false));
  WriteLines(stream, {0, 0, 0, 0, AutoBendValue(model), 0});
  KMIEndBlock(stream);
  return 0;
}
