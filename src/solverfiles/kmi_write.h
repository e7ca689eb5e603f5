#ifndef QEN_KMI_WRITE_H
#define QEN_KMI_WRITE_H
// Shared pieces of the KMI block writers.

#include <cstdio>

struct Model;
struct LineBoundaryCondition;

// Ends every block; the solver counts these lines to find its blocks.
inline void KMIEndBlock(std::FILE *stream) { std::fputs("************************\n", stream); }

// Title and separator of a block that carries no data.
inline int KMIEmptyBlock(std::FILE *stream, const char *title) {
  if (!stream) return 1;
  std::fputs(title, stream);
  KMIEndBlock(stream);
  return 0;
}

// The head of an intrusive list, reached through the previous links.
template <class T>
T *KMIListHead(T *record) {
  while (record && record->prev) record = record->prev;
  return record;
}

template <class T>
int KMIListLength(const T *head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

// A line condition's line lies on the part.
bool KMIOnPart(const LineBoundaryCondition *bc);

// Tables and entries of blocks VIII and XII, counted with the writers' filter
// so that the control record announces exactly what the blocks hold.
struct KMITableCounts {
  int displacement_tables;
  int displacement_nodes;
  int blankholder_tables;
  int blankholder_entries;
};
KMITableCounts KMICountTables(Model *model);

#endif
