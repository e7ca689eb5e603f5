#ifndef QEN_ELEM_NODES_H
#define QEN_ELEM_NODES_H
// Node count of an element type code; 0 for a code without elements.

#include "model.h"

inline int ElementKindNodes(int kind) {
  switch (kind) {
    case ELEM_QUAD4: return 4;
    case ELEM_TRIA3: return 3;
    case ELEM_QUAD9: return 9;
    case ELEM_TRIA6: return 6;
    default: return 0;
  }
}

#endif
