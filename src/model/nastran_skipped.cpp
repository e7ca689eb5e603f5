// Shell element cards the reader does not read: counted by name, so that the
// report and the console can say which elements the mesh lost.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "nastran.h"

namespace {

// The card name of field 1: leading blanks passed over, then letters and
// digits (a large-field '*' or a blank ends it), cut to the table's slot.
void CardName(const char *field, char *out, int out_size) {
  int n = 0;
  const char *p = field + std::strspn(field, " \t");
  for (; *p && n + 1 < out_size; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c)) break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = '\0';
}

bool StartsWithNoCase(const char *text, const char *prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::toupper(static_cast<unsigned char>(*text)) != *prefix) return false;
  return true;
}

}  // namespace

bool NasSkippedElementName(const char *field) {
  if (!field) return false;
  char name[NAS_CARD_NAME_SIZE];
  CardName(field, name, sizeof name);
  return StartsWithNoCase(name, "CQUAD") || StartsWithNoCase(name, "CTRIA");
}

void NasCountSkippedCard(NastranState *state, const char *field) {
  char name[NAS_CARD_NAME_SIZE];
  CardName(field, name, sizeof name);
  ++state->skipped_cards;
  // A handful of names at most: a look through the table is cheap.
  for (int i = 0; i < state->num_skipped_names; ++i)
    if (std::strcmp(state->skipped[i].name, name) == 0) {
      ++state->skipped[i].count;
      return;
    }
  if (state->num_skipped_names >= NAS_MAX_SKIPPED_NAMES) {
    ++state->skipped_other;
    return;
  }
  NasSkippedCard &slot = state->skipped[state->num_skipped_names++];
  std::snprintf(slot.name, sizeof slot.name, "%s", name);
  slot.count = 1;
}

void NasSkippedCardsText(const NastranState *state, char *out, int out_size) {
  if (!out || out_size < 1) return;
  std::string text;
  for (int i = 0; state && i < state->num_skipped_names; ++i)
    text += (text.empty() ? "" : ", ") + std::string(state->skipped[i].name) + " " +
            std::to_string(state->skipped[i].count);
  if (state && state->skipped_other > 0)
    text += ", " + std::to_string(state->skipped_other) + " of further names";
  std::snprintf(out, static_cast<std::size_t>(out_size), "%s", text.c_str());
}
