// Readers of two blocks: the table headers in the first, the entries of
// every table in the second (XIII/XIV, XV/XVI, XVII/XVIII, XXI/XXII,
// XXIII/XXIV).
#include "bcond.h"
#include "bcond_read.h"

namespace {

enum HeaderOutcome { HEADER_NEXT, HEADER_STOP };

struct TwoBlockReader {
  const char *title;
  const char *entry_title;
  std::size_t header_values;
  std::size_t entry_values;
};

// Reads a further header line; false when the block or file ends there.
bool ReadFurtherLine(BCReadContext *ctx, BCValues *values) {
  // On false, values keeps what it held before, so callers must not take it for new input.
  if (BCReadNext(ctx) != QEN_LINE_TEXT) return false;
  values->Take(BCReadTokens(ctx));
  return true;
}

// The header pass stops at a missing or '*' line with result 1; the entry
// pass stops at one without further result.
template <class Header, class Entry, class AfterTable>
int ReadTwoBlocks(BCState *state, std::FILE *stream, int num_tables, const TwoBlockReader &spec,
                  BCValues *hv, Header header, Entry entry, AfterTable after_table) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  // A stream already at its end gives 0, the same result as null arguments.
  if (BCReadNext(&ctx) == QEN_LINE_EOF) return 0;
  int result = 0;
  // A different title skips the headers, yet the block is still finished below before the entry
  // block is looked for.
  if (BCReadTitleIs(&ctx, spec.title)) {
    for (int t = 0; t < num_tables; ++t) {
      if (BCReadNext(&ctx) != QEN_LINE_TEXT) {
        // Result 1 lasts to the end of the call, but the entry block is still read for the tables
        // made so far.
        result = 1;
        break;
      }
      hv->Take(BCReadTokens(&ctx));
      // A stop asked for by the callback leaves the result at 0, unlike a missing header line.
      if (header(&ctx, *hv) == HEADER_STOP) break;
    }
  }
  BCReadFinishBlock(&ctx);
  if (BCReadNext(&ctx) == QEN_LINE_EOF) return result;
  if (BCReadTitleIs(&ctx, spec.entry_title)) {
    BCValues ev(spec.entry_values);
    bool stop = false;
    for (std::size_t i = 0; i < ctx.made.size() && !stop; ++i) {
      BCMadeTable *t = &ctx.made[i];
      for (int e = 0; e < t->bc->num_bconde; ++e) {
        if (BCReadNext(&ctx) != QEN_LINE_TEXT) {
          stop = true;
          break;
        }
        ev.Take(BCReadTokens(&ctx));
        BCElement *made = BCAppendEntry(t);
        // The line is consumed even when no entry could be made, so later entries stay in step
        // with the input.
        if (made) entry(made, ev);
      }
      // Runs also for the table whose lines ended early, before stop ends the outer loop.
      after_table(t->bc);
    }
  }
  BCReadFinishBlock(&ctx);
  return result;
}

// Entry: number and three floats into words 1-3.
void NumberAndThree(BCElement *e, const BCValues &ev) {
  e->number = ev.ints[0];
  for (int i = 0; i < 3; ++i) e->values[i] = ev.RealWord(1 + i);
}

void NoAfterTable(BoundaryCondition *) {}

// 1 when the value is 1, else 0 (or reversed).
uint32_t OneIf(int value, int wanted) { return value == wanted ? 1u : 0u; }
uint32_t ZeroIf(int value, int wanted) { return value == wanted ? 0u : 1u; }

// Appends a table and stores what the five headers share. Value 1 is the entry count that later
// drives the entry pass; the place of the active flag differs between blocks and is passed in. On
// null the callbacks must still read a further line that belongs to the header.
BoundaryCondition *HeaderTable(BCReadContext *ctx, int kind, const BCValues &h, int active_index) {
  BoundaryCondition *bc = BCAppendTable(ctx, kind);
  if (!bc) return nullptr;
  bc->num_bconde = h.ints[1];
  bc->inactive = BCActiveToInactive(h.ints[active_index]);
  return bc;
}

}  // namespace

// num_entries is not used, as in the other loaders here: the counts in the headers decide how much
// is read. Selector 1 picks a kind of its own, and the selector is also kept in bits 23-22.
int LoadFriction(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  BCValues hv(11);
  hv.reals[6] = 0.1f;
  BCValues further(1);
  auto header = [&](BCReadContext *ctx, const BCValues &h) {
    int selector = h.ints[4];
    BoundaryCondition *bc = HeaderTable(ctx, selector == 1 ? SBC_FRICTION_SEL1 : SBC_FRICTION, h, 7);
    if (bc) {
      uint32_t *w = &bc->values[0];
      BCSetBits(w, 31, 30, OneIf(h.ints[2], 0));
      BCSetBits(w, 29, 28, OneIf(h.ints[3], 1));
      int v8 = h.ints[8];
      // Only 0, 1 and 2 pass; 3 or -1, say, is stored as 0.
      BCSetBits(w, 27, 26, v8 >= 0 && v8 <= 2 ? static_cast<uint32_t>(v8) : 0u);
      BCSetBits(w, 25, 24, static_cast<uint32_t>(h.ints[9]));
      BCSetBits(w, 23, 22, static_cast<uint32_t>(selector));
      bc->values[1] = 0;
      bc->values[2] = h.RealWord(6);
      bc->values[3] = h.RealWord(5);
    }
    // Stands outside the check of bc because the further line is in the input whether or not a
    // table was made. Its values are dropped, but left unread it would be taken for the next
    // header.
    if (h.ints[10] != 0 && !ReadFurtherLine(ctx, &further)) return HEADER_STOP;
    return HEADER_NEXT;
  };
  return ReadTwoBlocks(state, stream, num_tables, {"BLOCK XIII", "BLOCK XIV", 11, 4}, &hv, header,
                       NumberAndThree, NoAfterTable);
}

int LoadBending(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  BCValues hv(7);
  hv.reals[3] = 0.1f;
  const BCElement *last_entry = nullptr;  // last entry made by this call
  auto header = [&](BCReadContext *ctx, const BCValues &h) {
    BoundaryCondition *bc = HeaderTable(ctx, SBC_BENDING, h, 4);
    if (!bc) return HEADER_NEXT;
    uint32_t *w = &bc->values[0];
    BCSetBits(w, 31, 30, ZeroIf(h.ints[2], 1));
    BCSetBits(w, 29, 28, static_cast<uint32_t>(h.ints[5]));
    BCSetBits(w, 27, 26, static_cast<uint32_t>(h.ints[6]));
    bc->values[1] = h.RealWord(3);
    return HEADER_NEXT;
  };
  auto entry = [&](BCElement *e, const BCValues &ev) {
    // The number is token 1 here, not token 0, and the five floats start at token 2.
    e->number = ev.ints[1];
    for (int i = 0; i < 5; ++i) e->values[i] = ev.RealWord(2 + i);
    last_entry = e;
  };
  auto after_table = [&](BoundaryCondition *bc) {
    // Copies the first two words of the last entry into the table; while no entry has been made,
    // the table's words stay as they were.
    if (!last_entry) return;
    bc->values[2] = last_entry->values[0];
    bc->values[3] = last_entry->values[1];
  };
  return ReadTwoBlocks(state, stream, num_tables, {"BLOCK XV", "BLOCK XVI", 7, 7}, &hv, header, entry,
                       after_table);
}

int LoadDrawBead(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  BCValues hv(11);
  BCValues further(1);
  auto header = [&](BCReadContext *ctx, const BCValues &h) {
    BoundaryCondition *bc = HeaderTable(ctx, SBC_DRAWBEAD, h, 8);
    if (bc) {
      uint32_t *w = &bc->values[0];
      BCSetBits(w, 31, 30, ZeroIf(h.ints[2], 1));
      BCSetBits(w, 29, 28, static_cast<uint32_t>(h.ints[4]));
      BCSetBits(w, 27, 26, static_cast<uint32_t>(h.ints[9]));
      BCSetBits(w, 25, 24, ZeroIf(h.ints[7], 1));
      bc->values[1] = h.RealWord(3);
      bc->values[2] = h.RealWord(5);
      bc->values[3] = h.RealWord(6);
    }
    // Only the value 1 announces a further line here, whereas friction takes every nonzero value.
    if (h.ints[10] != 1) return HEADER_NEXT;
    if (!ReadFurtherLine(ctx, &further)) return HEADER_STOP;
    // Bits 23-22 are written in this case only; otherwise they keep what the new table had.
    if (bc) BCSetBits(&bc->values[0], 23, 22, static_cast<uint32_t>(further.ints[0]));
    return HEADER_NEXT;
  };
  return ReadTwoBlocks(state, stream, num_tables, {"BLOCK XVII", "BLOCK XVIII", 11, 4}, &hv, header,
                       NumberAndThree, NoAfterTable);
}

int LoadMatBound(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  BCValues hv(11);
  auto header = [&](BCReadContext *ctx, const BCValues &h) {
    BoundaryCondition *bc = HeaderTable(ctx, SBC_MAT_BOUNDARY, h, 4);
    if (!bc) return HEADER_NEXT;
    uint32_t *w = &bc->values[0];
    BCSetBits(w, 31, 30, ZeroIf(h.ints[2], 1));
    BCSetBits(w, 29, 28, static_cast<uint32_t>(h.ints[3]));
    BCSetBits(w, 27, 26, static_cast<uint32_t>(h.ints[5]));
    // Four bits wide, so 0 to 15 fit; the other fields here hold 0 to 3.
    BCSetBits(w, 25, 22, static_cast<uint32_t>(h.ints[6]));
    BCSetBits(w, 21, 20, static_cast<uint32_t>(h.ints[7]));
    BCSetBits(w, 19, 18, static_cast<uint32_t>(h.ints[8]));
    // With both fields zero, one of them is forced to 1, chosen by bits 29-28 as just written.
    // Header values 3, 7 and 8 of 1, 0, 0 put 1 in bits 19-18; 2, 0, 0 put 1 in bits 21-20.
    if (h.ints[7] == 0 && h.ints[8] == 0) {
      if (BCBits(*w, 29, 28) == 1)
        BCSetBits(w, 19, 18, 1);
      else
        BCSetBits(w, 21, 20, 1);
    }
    bc->values[1] = 0;
    return HEADER_NEXT;
  };
  return ReadTwoBlocks(state, stream, num_tables, {"BLOCK XXI", "BLOCK XXII", 11, 4}, &hv, header,
                       NumberAndThree, NoAfterTable);
}

int LoadEmboss(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  BCValues hv(8);
  // Index 4 is the one stored in values[1] below, so the preset must move with it if the header
  // layout changes.
  hv.reals[4] = 0.1f;
  auto header = [&](BCReadContext *ctx, const BCValues &h) {
    BoundaryCondition *bc = HeaderTable(ctx, SBC_EMBOSS, h, 5);
    if (!bc) return HEADER_NEXT;
    uint32_t *w = &bc->values[0];
    // The two flags have opposite senses: a header value of 1 becomes 0 in bits 31-30 but 1 in
    // bits 29-28.
    BCSetBits(w, 31, 30, ZeroIf(h.ints[2], 1));
    BCSetBits(w, 29, 28, OneIf(h.ints[3], 1));
    BCSetBits(w, 27, 26, static_cast<uint32_t>(h.ints[6]));
    BCSetBits(w, 25, 24, static_cast<uint32_t>(h.ints[7]));
    bc->values[1] = h.RealWord(4);
    bc->values[2] = 0;
    return HEADER_NEXT;
  };
  return ReadTwoBlocks(state, stream, num_tables, {"BLOCK XXIII", "BLOCK XXIV", 8, 4}, &hv, header,
                       NumberAndThree, NoAfterTable);
}
