// Blocks VIII (displacements), XI (nodal forces), XII (edge loads) and XIX
// (neutral surface): one header line per table, then the entries.
#include <cmath>

#include "bcond.h"
#include "bcond_read.h"

namespace {

// Title of blocks VIII, XI and XII: 0 when nothing more is read, 1 for a wrong
// title, -1 to go on.
int OpenHeaderBlock(BCReadContext *ctx, const char *title, const char *wrong) {
  // A '*' line or the end of the file in place of the title means an empty block, which is not an
  // error.
  if (BCReadNext(ctx) != QEN_LINE_TEXT) return 0;
  if (BCReadTitleIs(ctx, title)) return -1;
  BCReadMessage(wrong);
  BCReadFinishBlock(ctx);
  return 1;
}

// A missing header reports and gives 255; the end of the file ends the pass.
// A line with a single value makes no table.
template <class Make>
int ReadHeaders(BCReadContext *ctx, int count, BCValues *hv, const char *missing, Make make) {
  int result = 0;
  // A '*' line uses up one of the expected headers and reading goes on, so a later good header
  // still makes its table.
  for (int t = 0; t < count; ++t) {
    int kind = BCReadNext(ctx);
    if (kind != QEN_LINE_TEXT) {
      BCReadMessage(missing);
      result = 255;
      if (kind == QEN_LINE_EOF) break;
      continue;
    }
    hv->Take(BCReadTokens(ctx));
    // The values are passed on after merging with earlier lines, so fields missing from a header
    // of two or more tokens repeat the previous header's.
    if (hv->count >= 2) make(*hv);
  }
  return result;
}

// Entries without a header still get one table.
BoundaryCondition *DefaultTable(BCReadContext *ctx, int num_tables, int num_entries, int kind) {
  // Applies only when no tables are announced but entries are. ReadEntries then finds this one
  // table and reads all the entries into it.
  if (num_tables >= 1 || num_entries <= 0) return nullptr;
  BoundaryCondition *bc = BCAppendTable(ctx, kind);
  if (bc) bc->num_bconde = num_entries;
  return bc;
}

// Entries table by table; a missing or '*' line counts as an entry.
template <class Entry>
void ReadEntries(BCReadContext *ctx, Entry entry) {
  for (std::size_t i = 0; i < ctx->made.size(); ++i) {
    BCMadeTable *t = &ctx->made[i];
    // The ended check stops the loop at the end of the file, however large the announced count is.
    for (int e = 0; e < t->bc->num_bconde && !ctx->ended; ++e) entry(t);
  }
}

// One entry line of blocks VIII and XI; null for a missing, short or
// unallocated entry.
BCElement *ReadEntryLine(BCReadContext *ctx, BCMadeTable *t, BCValues *ev, const char *short_line,
                         const char *no_space) {
  if (BCReadNext(ctx) != QEN_LINE_TEXT) return nullptr;
  // Taken before the length check, so even a rejected short line changes the values that later
  // lines inherit.
  ev->Take(BCReadTokens(ctx));
  if (ev->count < 2) {
    BCReadMessage(short_line);
    return nullptr;
  }
  BCElement *e = BCAppendEntry(t);
  if (!e) {
    BCReadMessage(no_space);
    return nullptr;
  }
  e->number = ev->ints[0];
  return e;
}

// Character i of the code sets bit 27 - i, so "110000" sets bits 27 and 26. A code shorter than
// six characters reports an error and sets none; the entry itself remains.
void PutRestraints(const std::string &code, BCElement *e) {
  if (code.size() < 6) {
    BCReadMessage("Error in Displacement Code.\n");
    return;
  }
  for (int i = 0; i < 6; ++i)
    if (code[i] == '1') BCSetBits(&e->values[0], 27 - i, 27 - i, 1);
}

}  // namespace

// Reads the headers, then the entries of each table in order. Gives 0 for success or an empty
// block, 1 for a wrong title and 255 when a header was missing; errors in entries are only
// reported.
int LoadDBC(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  int open = OpenHeaderBlock(&ctx, "BLOCK VIII", "Block Header wrong on Block VIII.\n");
  // Zero or more is a final result; only -1 lets the reading go on.
  if (open >= 0) return open;
  BCValues hv(6);
  int result = ReadHeaders(&ctx, num_tables, &hv, "Error in Displacement Boundary Conditions\n",
                           [&](const BCValues &h) {
                             BoundaryCondition *bc = BCAppendTable(&ctx, SBC_DISPLACEMENT);
                             if (!bc) return;
                             bc->num_bconde = h.ints[1];
                             // Header values 2 and 3 share one word with separate bit ranges, 31
                             // to 28 and 21 to 20, so neither disturbs the other.
                             BCSetBits(&bc->values[0], 31, 28, static_cast<uint32_t>(h.ints[2]));
                             BCSetBits(&bc->values[0], 21, 20, static_cast<uint32_t>(h.ints[3]));
                             bc->inactive = BCActiveToInactive(h.ints[4]);
                             bc->read_flag = 1;
                           });
  DefaultTable(&ctx, num_tables, num_entries, SBC_DISPLACEMENT);
  BCValues ev(8);
  ReadEntries(&ctx, [&](BCMadeTable *t) {
    BCElement *e = ReadEntryLine(&ctx, t, &ev, "Error in Displacement BC Block.\n",
                                 "Could Not allocate Displacement BC.\n");
    if (!e) return;
    // The code is used as text because leading zeros matter: as a number "010000" would lose its
    // first position.
    PutRestraints(ev.texts[1], e);
    // Tokens 2 to 7 fill words 1 to 6; word 0 is left to the restraint bits.
    for (int i = 0; i < 6; ++i) e->values[1 + i] = ev.RealWord(2 + i);
  });
  BCReadFinishBlock(&ctx);
  return result;
}

// Works like LoadDBC, but an entry has no code: the six reals follow the number directly as tokens
// 1 to 6 and again land in words 1 to 6.
int LoadFBC(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  int open = OpenHeaderBlock(&ctx, "BLOCK XI", "Block Header wrong on Block XI.\n");
  if (open >= 0) return open;
  BCValues hv(4);
  int result = ReadHeaders(&ctx, num_tables, &hv, "Error in Nodal Force Boundary Conditions\n",
                           [&](const BCValues &h) {
                             BoundaryCondition *bc = BCAppendTable(&ctx, SBC_NODAL_FORCE);
                             if (!bc) return;
                             bc->num_bconde = h.ints[1];
                             bc->inactive = BCActiveToInactive(h.ints[2]);
                             BCSetBits(&bc->values[0], 31, 24, static_cast<uint32_t>(h.ints[3]));
                             bc->read_flag = 1;
                           });
  DefaultTable(&ctx, num_tables, num_entries, SBC_NODAL_FORCE);
  BCValues ev(7);
  ReadEntries(&ctx, [&](BCMadeTable *t) {
    BCElement *e = ReadEntryLine(&ctx, t, &ev, "Error in Nodal Force BC Block.\n",
                                 "Could Not allocate Nodal Force BC.\n");
    if (!e) return;
    for (int i = 0; i < 6; ++i) e->values[1 + i] = ev.RealWord(1 + i);
  });
  BCReadFinishBlock(&ctx);
  return result;
}

// One block carries two kinds of table, told apart by the header's third value. Every entry takes
// two lines, first the numbers and then the loads, and both must be present before an entry is
// made.
int LoadEDGE(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  int open = OpenHeaderBlock(&ctx, "BLOCK XII", "Block Header wrong on Block XII.\n");
  if (open >= 0) return open;
  BoundaryCondition *last_stress = nullptr;  // most recent edge-stress table of this call
  BCValues hv(7);
  int result = ReadHeaders(&ctx, num_tables, &hv, "Error in Edge Load Boundary Conditions\n",
                           [&](const BCValues &h) {
                             // A value within 0.01 of zero makes an edge-stress table; anything
                             // larger in size makes a blankholder table and is kept in its word 3.
                             bool stress = std::fabs(h.reals[2]) < 0.01;
                             BoundaryCondition *bc =
                                 BCAppendTable(&ctx, stress ? SBC_EDGE_STRESS : SBC_BLANKHOLDER);
                             if (!bc) return;
                             bc->num_bconde = h.ints[1];
                             bc->inactive = BCActiveToInactive(h.ints[6]);
                             bc->read_flag = 1;
                             if (stress) {
                               last_stress = bc;
                               return;
                             }
                             bc->values[3] = h.RealWord(2);
                             // The order changes here: header token 5 goes to word 4 and token 4
                             // to word 5.
                             bc->values[4] = h.RealWord(5);
                             bc->values[5] = h.RealWord(4);
                           });
  if (BoundaryCondition *bc = DefaultTable(&ctx, num_tables, num_entries, SBC_EDGE_STRESS)) last_stress = bc;
  BCValues nodes(4);
  BCValues stress(6);
  ReadEntries(&ctx, [&](BCMadeTable *t) {
    // A missing first line uses up the entry without reading a second one.
    if (BCReadNext(&ctx) != QEN_LINE_TEXT) return;
    nodes.Take(BCReadTokens(&ctx));
    if (BCReadNext(&ctx) != QEN_LINE_TEXT) {
      BCReadMessage("Error in Edge Stress Block.\n");
      return;
    }
    stress.Take(BCReadTokens(&ctx));
    if (stress.count < 2) {
      BCReadMessage("Error in Edge Stress Block.\n");
      return;
    }
    bool bhf = t->bc->kind == SBC_BLANKHOLDER;
    BCElement *e = BCAppendEntry(t);
    if (!e) {
      BCReadMessage(bhf ? "Could Not allocate BHF BC.\n" : "Could Not allocate Edge Stress BC.\n");
      return;
    }
    e->number = nodes.ints[0];
    for (int i = 0; i < 3; ++i) e->values[i] = static_cast<uint32_t>(nodes.ints[1 + i]);
    if (bhf) {
      // Copied from the table, where header token 4 was stored; only the second load value comes
      // from the entry's own line.
      e->values[5] = t->bc->values[5];
      e->values[6] = stress.RealWord(1);
      return;
    }
    // Regroups alternating values: loads 1 2 3 4 5 6 are stored as 1 3 5 2 4 6 in words 3 to 8.
    const int order[6] = {0, 2, 4, 1, 3, 5};
    for (int i = 0; i < 6; ++i) {
      e->values[3 + i] = stress.RealWord(order[i]);
      if (last_stress) last_stress->values[3 + i] = e->values[3 + i];
    }
  });
  BCReadFinishBlock(&ctx);
  return result;
}

// This block has no table header, so the single table takes its count from the argument. A wrong
// title gives 1 without a message.
int LoadNeutral(BCState *state, std::FILE *stream, int num_entries) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  // Nothing is expected, so the block is passed over without checking its title.
  if (num_entries < 1) {
    BCReadFinishBlock(&ctx);
    return 0;
  }
  if (BCReadNext(&ctx) == QEN_LINE_EOF) return 0;
  if (!BCReadTitleIs(&ctx, "BLOCK XIX")) {
    BCReadFinishBlock(&ctx);
    return 1;
  }
  BoundaryCondition *bc = BCAppendTable(&ctx, SBC_NEUTRAL);
  if (bc) {
    bc->num_bconde = num_entries;
    BCValues ev(4);
    for (int e = 0; e < num_entries && !ctx.ended; ++e) {
      if (BCReadNext(&ctx) != QEN_LINE_TEXT) continue;
      ev.Take(BCReadTokens(&ctx));
      BCElement *entry = BCAppendEntry(&ctx.made.back());
      if (!entry) continue;
      entry->number = ev.ints[0];
      // The three reals go to the table and not to the entry, so the table ends up with those of
      // the last entry stored.
      for (int i = 0; i < 3; ++i) bc->values[i] = ev.RealWord(1 + i);
    }
  }
  BCReadFinishBlock(&ctx);
  return 0;
}
