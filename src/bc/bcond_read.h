#ifndef QEN_BCOND_READ_H
#define QEN_BCOND_READ_H
// Line reading and table building shared by the block readers.

#include <cstdio>
#include <string>
#include <vector>

#include "bc.h"
#include "textio.h"

struct BCState;

// Values of a reader's lines by token index; a token missing from a line
// leaves the value of the line before.
struct BCValues {
  std::vector<int> ints;
  std::vector<float> reals;  // 0 for text without a number or beyond the float range
  std::vector<std::string> texts;
  std::size_t count = 0;  // tokens on the last line
  explicit BCValues(std::size_t n) : ints(n, 0), reals(n, 0.0f), texts(n) {}
  void Take(const std::vector<std::string> &tokens);
  float Real(std::size_t i) const { return reals[i]; }
  uint32_t RealWord(std::size_t i) const { return BCFloatWord(Real(i)); }
};

struct BCMadeTable {
  BoundaryCondition *bc;
  BCElement *tail;
};

struct BCReadContext {
  std::FILE *stream;
  BCState *state;
  char line[QEN_LINE_SIZE];
  int last;    // kind of the last line read
  bool ended;  // no line is read after the end of the file
  BoundaryCondition *tail;
  std::vector<BCMadeTable> made;
};

void BCReadInit(BCReadContext *ctx, BCState *state, std::FILE *stream);
// Reads the next line; QEN_LINE_EOF at once once the file has ended.
int BCReadNext(BCReadContext *ctx);
std::vector<std::string> BCReadTokens(const BCReadContext *ctx, bool split_newlines = false);
// True when the last line read is text starting with the title.
bool BCReadTitleIs(const BCReadContext *ctx, const char *title);
// Drops lines up to and including the next '*' line, unless the last line
// read was one or the file has ended.
void BCReadFinishBlock(BCReadContext *ctx);
// A new table at the end of the state's list, recorded as made by this call.
BoundaryCondition *BCAppendTable(BCReadContext *ctx, int kind);
BCElement *BCAppendEntry(BCMadeTable *table);
int BCActiveToInactive(int active);
void BCReadMessage(const char *text);

#endif
