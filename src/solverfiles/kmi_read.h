#ifndef QEN_KMI_READ_H
#define QEN_KMI_READ_H
// Shared pieces of the KMI block readers.

#include <string>
#include <vector>

#include "kmo_read.h"

struct Model;
struct BCLine;
struct BCPoint;
struct LineBoundaryCondition;

// Values of a line; line ends split too, so a trailing blank adds none.
inline std::vector<std::string> KmiValues(const KmoStream *s) { return QenTokens(s->line, true); }

// Reads the title line and checks its prefix; a wrong one prints the block's
// message and gives 1 (the block is read all the same).
int KmiTitle(KmoStream *s, const char *prefix, const char *numeral);

// A new condition of the kind at the end of the model's list (active 1), or null.
// A reader adding many keeps the list's end in tail: the search for the end
// starts there (when set) and tail moves to the new condition.
LineBoundaryCondition *KmiAppendCondition(Model *model, int kind, LineBoundaryCondition **tail = nullptr);
// A new empty line at the end of the model's line set (made with display 1
// when missing), numbered one above the last line; null without memory.
BCLine *KmiAppendLine(Model *model);
BCPoint *KmiAppendPoint(BCLine *line, double x, double y, double z);

#endif
