// Card names: exact matches for the cards the reader reads, and the shell
// element cards it does not read, counted by name so that the report and
// the console can say which elements the mesh lost.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "nastran.h"

namespace {

const char *SkipBlanks(const char *field) { return field + std::strspn(field, " \t"); }

// The card name of field 1: leading blanks passed over, then everything up
// to a blank, a large-field '*' or the line end, control characters left
// out, cut to the table's slot. Bytes before a name (a stray mark) stay,
// so that the name shows them.
void CardName(const char *field, char *out, int out_size) {
  int n = 0;
  for (const char *p = SkipBlanks(field); *p && n + 1 < out_size; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || c == '*' || c == '\n' || c == '\t') break;
    if (c >= 32 && c != 127) out[n++] = static_cast<char>(c);
  }
  out[n] = '\0';
}

bool ContainsNoCase(const char *text, const char *part) {
  const std::size_t n = std::strlen(part);
  for (; *text; ++text) {
    std::size_t k = 0;
    while (k < n && std::toupper(static_cast<unsigned char>(text[k])) == part[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

}  // namespace

bool NasCardIs(const char *field, const char *name) {
  if (!field || !name) return false;
  const char *p = SkipBlanks(field);
  const std::size_t n = std::strlen(name);
  if (std::strncmp(p, name, n) != 0) return false;
  p += n;
  if (*p == '*') ++p;
  return p[std::strspn(p, " \n")] == '\0';
}

bool NasGridName(const char *field) {
  if (!field) return false;
  char name[NAS_CARD_NAME_SIZE];
  CardName(field, name, sizeof name);
  if (std::strlen(name) != 4) return false;
  for (int k = 0; k < 4; ++k)
    if (std::toupper(static_cast<unsigned char>(name[k])) != "GRID"[k]) return false;
  return true;
}

bool NasIncludeCard(const char *field) {
  if (!field) return false;
  const char *p = SkipBlanks(field);
  for (const char *w = "INCLUDE"; *w; ++w, ++p)
    if (std::toupper(static_cast<unsigned char>(*p)) != *w) return false;
  return !std::isalnum(static_cast<unsigned char>(*p)) && *p != '_';
}

bool NasSkippedElementName(const char *field) {
  if (!field) return false;
  char name[NAS_CARD_NAME_SIZE];
  CardName(field, name, sizeof name);
  return ContainsNoCase(name, "CQUAD") || ContainsNoCase(name, "CTRIA");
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
