#ifndef QEN_ELEMENT_CORNERS_H
#define QEN_ELEMENT_CORNERS_H
// The corner nodes of a shell element.

struct Element;
struct Model;

// The corner node ids of an element of kind 1, 2, 4 or 5 in perimeter
// order and how many (3 or 4); 0 for anything else or a node the model
// does not have.
int ElementCornerIds(const Model *m, const Element *e, int ids[4]);

#endif
