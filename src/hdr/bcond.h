#ifndef QEN_BCOND_H
#define QEN_BCOND_H
// Readers of the boundary-condition blocks of the older solver-input layout.
// Each appends solver-form conditions to the state's list and returns 0, 1
// (wrong title or missing header, by block) or 255 (missing header in blocks
// VIII, XI and XII). Messages go to standard error.

#include <cstdio>
#include <string>
#include <vector>

#include "textio.h"

struct BCState;

int LoadDBC(BCState *state, std::FILE *stream, int num_tables, int num_entries);     // VIII
int LoadConstraint(BCState *state, std::FILE *stream, int num_tables);                // IX
int LoadRigid(BCState *state, std::FILE *stream, int count);                          // X
int LoadFBC(BCState *state, std::FILE *stream, int num_tables, int num_entries);     // XI
int LoadEDGE(BCState *state, std::FILE *stream, int num_tables, int num_entries);    // XII
int LoadFriction(BCState *state, std::FILE *stream, int num_tables, int num_entries);  // XIII, XIV
int LoadBending(BCState *state, std::FILE *stream, int num_tables, int num_entries);   // XV, XVI
int LoadDrawBead(BCState *state, std::FILE *stream, int num_tables, int num_entries);  // XVII, XVIII
int LoadNeutral(BCState *state, std::FILE *stream, int num_entries);                  // XIX
int LoadSetMatl(BCState *state, std::FILE *stream, int num_tables, int num_entries);  // XX
int LoadMatBound(BCState *state, std::FILE *stream, int num_tables, int num_entries);  // XXI, XXII
int LoadEmboss(BCState *state, std::FILE *stream, int num_tables, int num_entries);    // XXIII, XXIV

// The line that LoadElemNum takes its ids from, owned by its caller.
struct BCElemNumLine {
  char text[QEN_LINE_SIZE];
  std::vector<std::string> tokens;
  int kind;    // kind of the last line read, -1 before the first
  int status;  // 0, or the negative result of the last call
};
void InitElemNumLine(BCElemNumLine *line);

// Id at the running index: a new line at every multiple of ten. -1 at the
// end of the file or a '*' line, -2 without a token there, -3 without stream;
// line->status tells these apart from a negative id.
int LoadElemNum(int index, std::FILE *stream, BCElemNumLine *line);

#endif
