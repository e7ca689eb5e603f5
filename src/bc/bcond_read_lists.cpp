// Blocks IX (pressure pads), X (rigid bodies) and XX (material sets): tables
// whose values run over as many lines as they need.
#include "bcond.h"
#include "bcond_read.h"
#include "model.h"

namespace {

const int kMaxElemIdWithoutModel = 1000000;

// One group of block IX: values of whole lines until the table's count is
// reached or a missing or '*' line ends the group early. Values past the
// count are dropped, so a group never outgrows its table.
template <class Take>
void ReadGroup(BCReadContext *ctx, int count, Take take) {
  // With a count of 10 and eight values a line, the second line supplies two and its rest is
  // ignored. The next group then begins on a fresh line.
  int held = 0;
  while (held < count) {
    if (BCReadNext(ctx) != QEN_LINE_TEXT) return;
    std::vector<std::string> tokens = BCReadTokens(ctx, true);
    for (std::size_t i = 0; i < tokens.size() && held < count; ++i) take(held++, tokens[i]);
  }
}

// Reads the entry numbers first, since they create the entries that the later groups fill by
// position. With flag 1 the third value group is absent from the input and is not read.
void ReadPadTable(BCReadContext *ctx, BoundaryCondition *bc, int count, int flag) {
  std::vector<BCElement *> entries;
  // Stays valid through the groups because no table is added meanwhile. Without a table the values
  // are still read, which keeps the stream in step.
  BCMadeTable *table = bc ? &ctx->made.back() : nullptr;
  ReadGroup(ctx, count, [&](int, const std::string &tok) {
    BCElement *e = table ? BCAppendEntry(table) : nullptr;
    if (e) e->number = QenToInt(tok.c_str());
    // Null is stored too, so position i in later groups still means the i-th number.
    entries.push_back(e);
  });
  auto into = [&](int word, bool real) {
    return [&entries, word, real](int i, const std::string &tok) {
      // The first group may have ended early, so later positions can lie past the entries made.
      BCElement *e = static_cast<std::size_t>(i) < entries.size() ? entries[i] : nullptr;
      if (!e) return;
      e->values[word - 1] = real ? BCFloatWord(QenToFloat(tok.c_str()))
                                 : static_cast<uint32_t>(QenToInt(tok.c_str()));
    };
  };
  ReadGroup(ctx, count, into(1, false));
  ReadGroup(ctx, count, into(2, true));
  if (flag != 1) ReadGroup(ctx, count, into(3, true));
}

}  // namespace

// Each table is a header line followed at once by its value groups. The result is 0 in every case,
// so callers learn nothing about errors from it.
int LoadConstraint(BCState *state, std::FILE *stream, int num_tables) {
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  if (BCReadNext(&ctx) == QEN_LINE_EOF) return 0;
  if (BCReadTitleIs(&ctx, "BLOCK IX")) {
    // Lives outside the loop, so a short header takes its missing fields from the table before.
    BCValues hv(4);
    for (int t = 0; t < num_tables && !ctx.ended; ++t) {
      if (BCReadNext(&ctx) != QEN_LINE_TEXT) continue;
      hv.Take(BCReadTokens(&ctx, true));
      BoundaryCondition *bc = BCAppendTable(&ctx, SBC_PRESSURE_PAD);
      if (bc) {
        bc->values[0] = static_cast<uint32_t>(hv.ints[0]);
        bc->num_bconde = hv.ints[1];
        bc->inactive = BCActiveToInactive(hv.ints[2]);
      }
      ReadPadTable(&ctx, bc, hv.ints[1], hv.ints[3]);
    }
  }
  BCReadFinishBlock(&ctx);
  return 0;
}

// Reads past the block without making any table; a first line that is '*' or the end of the file
// stops it at once.
int LoadRigid(BCState *state, std::FILE *stream, int count) {
  (void)count;
  if (!state || !stream) return 0;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  if (BCReadNext(&ctx) == QEN_LINE_TEXT) BCReadFinishBlock(&ctx);
  return 0;
}

void InitElemNumLine(BCElemNumLine *line) {
  line->text[0] = '\0';
  line->tokens.clear();
  // -1 marks that no line has been read yet, which LoadSetMatl checks afterwards.
  line->kind = -1;
  line->status = 0;
}

static int ElemNumFails(BCElemNumLine *line, int status) {
  if (line) line->status = status;
  return status;
}

// Fetches one id by position, ten to a line, reading a new line only at position 0. Index 23 is
// token 3 of the line read at index 20, so calls must go in order. Failures are told by
// line->status, as the value alone could be an id: -3 null argument, -1 no text line, -2 no such
// token.
int LoadElemNum(int index, std::FILE *stream, BCElemNumLine *line) {
  if (!stream || !line) return ElemNumFails(line, -3);
  int pos = index % 10;
  if (pos == 0) {
    line->kind = QenReadLine(stream, line->text, sizeof line->text);
    line->tokens.clear();
    if (line->kind != QEN_LINE_TEXT) return ElemNumFails(line, -1);
    line->tokens = QenTokens(line->text);
  }
  if (pos < 0 || static_cast<std::size_t>(pos) >= line->tokens.size()) return ElemNumFails(line, -2);
  line->status = 0;
  return QenToInt(line->tokens[pos].c_str());
}

// All headers come first, then the ids of each table in the same order. Gives 1 when a header is
// missing, 0 otherwise.
int LoadSetMatl(BCState *state, std::FILE *stream, int num_tables, int num_entries) {
  (void)num_entries;
  if (!state || !stream) return 0;
  const int max_id = state->model ? state->model->num_elems : kMaxElemIdWithoutModel;
  BCReadContext ctx;
  BCReadInit(&ctx, state, stream);
  if (BCReadNext(&ctx) == QEN_LINE_EOF) return 0;
  if (!BCReadTitleIs(&ctx, "BLOCK XX")) {
    BCReadFinishBlock(&ctx);
    return 0;
  }
  int result = 0;
  BCValues hv(4);
  for (int t = 0; t < num_tables; ++t) {
    if (BCReadNext(&ctx) != QEN_LINE_TEXT) {
      result = 1;
      break;
    }
    hv.Take(BCReadTokens(&ctx));
    BoundaryCondition *bc = BCAppendTable(&ctx, SBC_MATERIAL_SET);
    if (!bc) continue;
    bc->num_bconde = hv.ints[1];
    bc->inactive = BCActiveToInactive(hv.ints[2]);
    // The fourth header value goes in the upper 16 bits, and every entry later copies this word.
    BCSetBits(&bc->values[0], 31, 16, static_cast<uint32_t>(hv.ints[3]));
  }
  // The ids follow the headers inside the block; a block that ended already has none.
  if (ctx.last == QEN_LINE_TEXT) {
    BCElemNumLine line;
    InitElemNumLine(&line);
    long long index = 0;
    bool stop = false;
    for (std::size_t i = 0; i < ctx.made.size() && !stop; ++i) {
      BCMadeTable *t = &ctx.made[i];
      for (int k = 0; k < t->bc->num_bconde; ++k) {
        int id = LoadElemNum(static_cast<int>(index % 10), stream, &line);
        ++index;
        if (line.status < 0) {
          stop = true;
          break;
        }
        // An id out of range uses up its place in the count but makes no entry.
        if (id < 1 || id > max_id) continue;
        BCElement *e = BCAppendEntry(t);
        if (!e) continue;
        e->number = id;
        e->values[0] = t->bc->values[0];
      }
      // Rounds up to a multiple of ten, which makes LoadElemNum read again: 13 becomes 20, while
      // 10 stays 10.
      index = (index + 9) / 10 * 10;  // the next table starts on a new line
    }
    // LoadElemNum reads the stream directly, so the context must be told the last line's kind.
    // Otherwise the finishing step could miss a '*' already consumed and run into the next block.
    if (line.kind != -1) {
      ctx.last = line.kind;
      ctx.ended = line.kind == QEN_LINE_EOF;
    }
  }
  BCReadFinishBlock(&ctx);
  return result;
}
