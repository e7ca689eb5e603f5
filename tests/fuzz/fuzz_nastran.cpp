// Fuzz target of the NASTRAN reader: each input is read from memory through
// the reader's own stream entry, converted and destroyed. No file is made,
// so the reader's work, not the file system, sets the pace.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "model.h"
#include "nastran.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static char empty[1];
  std::FILE *stream = size ? fmemopen(const_cast<std::uint8_t *>(data), size, "r") : fmemopen(empty, 1, "r");
  if (!stream) return 0;
  NastranState *state = CreateNastranState();
  Model *model = state ? CreateModel(nullptr, 0, 0, 1) : nullptr;
  if (model && model->aux) {
    model->aux->min_node_label = INT_MAX;
    ReadNastranFile(stream, state, model);
    LoadNAS(model, state);
  }
  if (model) DestroyModel(model);
  DestroyNastranState(state);
  std::fclose(stream);
  return 0;
}
