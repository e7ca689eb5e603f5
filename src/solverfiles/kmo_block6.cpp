// Block VI of a KMI file (also copied into the KMO file): the prescribed-strain
// condition.

#include <cstring>
#include <string>
#include <vector>

#include "bc.h"
#include "kmo_read.h"
#include "kmo_reader.h"
#include "model.h"

// Title, quoted line and second line are read in turn, and whatever went wrong, the rest of this
// block is still skipped, so a wrong title costs the condition but not the place in the file.
int LoadKMIBlockVI(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 1;
  int result = 0;
  KmoStream s = KmoOpen(stream);
  if (KmoNext(&s) == QEN_LINE_TEXT) {
    if (!QenHasTitlePrefix(s.line, "BLOCK VI")) {
      std::fputs("Block Header wrong on Block VI.\n", stderr);
      result = 1;
    } else {
      KmoNext(&s);
      // The model's condition is destroyed here before its replacement exists; a caller that wants
      // to keep it must detach it first, as KmiTail does.
      DestroyVellBC(model->vellbc);
      model->vellbc = CreateVellBC();
      VellBC *vb = model->vellbc;
      if (vb != nullptr && s.kind == QEN_LINE_TEXT && std::strchr(s.line, '"') != nullptr) {
        std::vector<std::string> tok = KmoTokens(&s);
        vb->active = QenTokenInt(tok, 0);
        vb->target_node = QenTokenInt(tok, 1);
        vb->ref_node = QenTokenInt(tok, 2);
        vb->delta_xx = QenTokenReal(tok, 3);
        vb->delta_yy = QenTokenReal(tok, 4);
        vb->delta_xy = QenTokenReal(tok, 5);
        if (KmoNext(&s) == QEN_LINE_TEXT) {
          tok = KmoTokens(&s);
          vb->req_major = QenTokenReal(tok, 0);
          vb->req_minor = QenTokenReal(tok, 1);
          vb->req_angle = QenTokenReal(tok, 2);
        }
      }
    }
  }
  // After a separator this reads nothing, so an empty block does not swallow the next one.
  KmoSkip(&s);
  // The block behind (block VII) goes with it.
  if (!KmoEnded(&s) && KmoNext(&s) == QEN_LINE_TEXT) KmoSkip(&s);
  return result;
}
