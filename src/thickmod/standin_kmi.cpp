// Stand-in for the converter's KMI writer until the writer lands.
#include "dyna.h"

int WriteKmiFile(Dyna *dyna, std::FILE *stream, const char *deckName, const char *kmiName) {
  (void)dyna;
  (void)stream;
  (void)deckName;
  (void)kmiName;
  return 0;
}
