// Fuzz target of the NASTRAN reader: each input is read from memory through
// the reader's own stream entry, converted, reported and destroyed. No file
// is made, so the reader's work, not the file system, sets the pace. The
// report goes to memory, with the skipped cards' text and the refusal text;
// those are also cut to sizes the input's last and first bytes pick.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "model.h"
#include "nastran.h"

namespace {

void Report(const NastranState *state, const std::uint8_t *data, std::size_t size) {
  char *text = nullptr;
  std::size_t length = 0;
  std::FILE *report = open_memstream(&text, &length);
  if (report) {
    NasAppendReport(state, "QEN_punch_pfg.nas", report);
    std::fclose(report);
  }
  std::free(text);
  char names[NAS_SKIPPED_TEXT_SIZE];
  const int room = size ? 1 + data[size - 1] % NAS_SKIPPED_TEXT_SIZE : NAS_SKIPPED_TEXT_SIZE;
  NasSkippedCardsText(state, names, room);
  char refused[NAS_REFUSED_TEXT_SIZE];
  NasRefusalText(state, refused, size ? 1 + data[0] % NAS_REFUSED_TEXT_SIZE : NAS_REFUSED_TEXT_SIZE);
}

}  // namespace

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
    Report(state, data, size);
  }
  if (model) DestroyModel(model);
  DestroyNastranState(state);
  std::fclose(stream);
  return 0;
}
