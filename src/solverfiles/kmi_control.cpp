#include "kmi_control.h"

#include <cstring>
#include <vector>

#include "qalloc.h"
#include "textio.h"

int *KMILineValue(KMIControl *ctl, int v) {
  if (v == 30) return &ctl->f[KMI_F_MORE_LINES - 1];
  return &ctl->f[KMI_F_LINE1 - 1 + (v - 1)];
}

int *KMIContValue(KMIControl *ctl, int k, int v) {
  if (v == 6) return &ctl->f[KMI_F_MORE_LINES - 1];
  if (k == 6 && v == 5) return &ctl->f[KMI_F_C6_VALUE5 - 1];
  return &ctl->f[KMI_F_CONT1 - 1 + 5 * (k - 1) + (v - 1)];
}

void InitializeKMIControl(KMIControl *ctl) {
  if (!ctl) return;
  std::memset(ctl, 0, sizeof *ctl);
  ctl->f[5] = 65536;
  ctl->f[6] = 65536;
  ctl->f[8] = 65536;
  ctl->f[9] = 65563;
  *KMILineValue(ctl, 20) = 2;
  *KMILineValue(ctl, 22) = 1;
  *KMILineValue(ctl, 23) = 4;
  *KMIContValue(ctl, 1, 4) = 19940513;
  *KMIContValue(ctl, 3, 1) = 19;
  *KMIContValue(ctl, 5, 5) = 3;
}

KMIControl *CreateKMIControl(void) {
  KMIControl *ctl = QenNew<KMIControl>();
  if (ctl) InitializeKMIControl(ctl);
  return ctl;
}

int DestroyKMIControl(KMIControl *ctl) {
  if (!ctl) return 1;
  std::free(ctl);
  return 0;
}

namespace {

// Where the values of one block II line go: the first `count` tokens, each to
// its field address (null: discarded).
struct LineTargets {
  int *slot[30];
  int count;
};

LineTargets FirstLineTargets(KMIControl *ctl) {
  LineTargets t{};
  t.count = 30;
  for (int v = 1; v <= 30; ++v) t.slot[v - 1] = KMILineValue(ctl, v);
  return t;
}

LineTargets ContLineTargets(KMIControl *ctl, int k) {
  LineTargets t{};
  t.count = 6;
  for (int v = 1; v <= 6; ++v) t.slot[v - 1] = KMIContValue(ctl, k, v);
  return t;
}

// The JMI form's fifth line: values 1-4 to field 80, value 5 to C5 value 5.
LineTargets JMIFifthLineTargets(KMIControl *ctl) {
  LineTargets t{};
  t.count = 6;
  for (int v = 1; v <= 4; ++v) t.slot[v - 1] = &ctl->f[KMI_F_C6_VALUE5 - 1];
  t.slot[4] = KMIContValue(ctl, 5, 5);
  t.slot[5] = &ctl->f[KMI_F_MORE_LINES - 1];
  return t;
}

void ParseInto(const char *line, const LineTargets &t) {
  std::vector<std::string> tokens = QenTokens(line);
  for (int i = 0; i < t.count && i < static_cast<int>(tokens.size()); ++i)
    if (t.slot[i]) *t.slot[i] = QenToInt(tokens[i].c_str());
}

// Reads block II: the first line, then continuation lines while the
// more-lines flag says so, then on to the separator.
int LoadControlLines(KMIControl *ctl, std::FILE *stream, int continuations, bool jmi) {
  char buf[QEN_LINE_SIZE];
  int kind = QenReadLine(stream, buf, sizeof buf);
  if (kind == QEN_LINE_TEXT) ParseInto(buf, FirstLineTargets(ctl));
  for (int k = 1; k <= continuations; ++k) {
    if (kind != QEN_LINE_TEXT || ctl->f[KMI_F_MORE_LINES - 1] == 0) break;
    kind = QenReadLine(stream, buf, sizeof buf);
    if (kind != QEN_LINE_TEXT) break;
    ParseInto(buf, (jmi && k == 5) ? JMIFifthLineTargets(ctl) : ContLineTargets(ctl, k));
  }
  // The JMI flag is set whether or not a fifth line was read.
  if (jmi) ctl->f[KMI_F_JMI_FLAG - 1] = 1;
  if (kind == QEN_LINE_TEXT) kind = QenSkipToSeparator(stream);
  return kind == QEN_LINE_EOF ? 255 : 0;
}

}  // namespace

int LoadControl(KMIControl *ctl, std::FILE *stream) {
  if (!ctl || !stream) return 0;
  return LoadControlLines(ctl, stream, 6, false);
}

int LoadJMIControl(KMIControl *ctl, std::FILE *stream) {
  if (!ctl || !stream) return 0;
  return LoadControlLines(ctl, stream, 5, true);
}
