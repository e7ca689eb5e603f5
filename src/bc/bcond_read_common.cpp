/*
 * Keeps the state of one block-reading call: the stream, the last line and its kind, and the
 * tables made so far. BCReadInit must run first; BCReadNext then feeds the token and title
 * helpers, which work on the stored line. Tables and entries are appended at remembered tails, so
 * no list is walked again.
 */
#include <cstdio>

#include "bcond_read.h"
#include "model.h"

void BCValues::Take(const std::vector<std::string> &tokens) {
  count = tokens.size();
  // With four slots, "5 8 1 0" followed by "6 9" leaves 6 9 1 0 and a count of 2. Tokens past the
  // slots are counted but not stored.
  for (std::size_t i = 0; i < tokens.size() && i < ints.size(); ++i) {
    ints[i] = QenToInt(tokens[i].c_str());
    reals[i] = QenToFloat(tokens[i].c_str());
    texts[i] = tokens[i];
  }
}

void BCReadInit(BCReadContext *ctx, BCState *state, std::FILE *stream) {
  ctx->stream = stream;
  ctx->state = state;
  ctx->line[0] = '\0';
  // Starting as text lets BCReadFinishBlock skip a block before any line was read.
  ctx->last = QEN_LINE_TEXT;
  ctx->ended = false;
  ctx->made.clear();
  // New tables go after the current last one.
  BoundaryCondition *bc = state ? state->first : nullptr;
  while (bc && bc->next) bc = bc->next;
  ctx->tail = bc;
}

int BCReadNext(BCReadContext *ctx) {
  if (ctx->ended) {
    ctx->line[0] = '\0';
    ctx->last = QEN_LINE_EOF;
    return QEN_LINE_EOF;
  }
  ctx->last = QenReadLine(ctx->stream, ctx->line, sizeof ctx->line);
  if (ctx->last == QEN_LINE_EOF) ctx->ended = true;
  return ctx->last;
}

std::vector<std::string> BCReadTokens(const BCReadContext *ctx, bool split_newlines) {
  return QenTokens(ctx->line, split_newlines);
}

bool BCReadTitleIs(const BCReadContext *ctx, const char *title) {
  return ctx->last == QEN_LINE_TEXT && QenHasTitlePrefix(ctx->line, title);
}

void BCReadFinishBlock(BCReadContext *ctx) {
  if (ctx->ended || ctx->last == QEN_LINE_SEPARATOR) return;
  while (BCReadNext(ctx) == QEN_LINE_TEXT) {
  }
}

BoundaryCondition *BCAppendTable(BCReadContext *ctx, int kind) {
  BoundaryCondition *bc = CreateBoundaryCondition(ctx->tail, kind, 1);
  if (!bc) return nullptr;
  if (!ctx->state->first) ctx->state->first = bc;
  ctx->tail = bc;
  // Growing this vector can move its records, so a pointer into it holds only until the next
  // table.
  ctx->made.push_back({bc, nullptr});
  return bc;
}

BCElement *BCAppendEntry(BCMadeTable *table) {
  BCElement *e = CreateBCElement(table->tail, table->bc->kind, 1);
  if (!e) return nullptr;
  if (!table->bc->first) table->bc->first = e;
  table->tail = e;
  return e;
}

// Only 1 means active; 0, 2 or -1 all give inactive.
int BCActiveToInactive(int active) { return active == 1 ? 0 : 1; }

void BCReadMessage(const char *text) { std::fputs(text, stderr); }
