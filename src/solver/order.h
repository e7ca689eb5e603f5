#ifndef QEN_SOLVER_ORDER_H
#define QEN_SOLVER_ORDER_H
// Frontal element order: node renumbering by Sloan's profile and wavefront
// reduction, then the elements sorted by their lowest new node number.
// Lists are 1-based std::vectors (entry 0 unused).

#include <vector>

#include "solver_array.h"

struct solver_run;

using OrderList = std::vector<int>;

// The order of the elements of a connectivity (lnods: ld x nelem, column e
// the nodes of element e, nnodes(e) of them): ipoint(1..nelem), the largest
// fronts of the input and of the new order. Status 0, 1 or 2 (adjacency),
// 10 (a node number below 1, or memory).
int optim1_lists(const int *lnods, int ld, const int *nnodes, int nelem, int *ipoint,
                 int *input_front, int *new_front);

// Adjacency of compact nodes 1..n from the element-node list (xnod, enod).
int graph1(int n, int nelem, const OrderList &xnod, const OrderList &enod, OrderList *xadj,
           OrderList *adj);
// New numbers of all nodes, component after component.
void label1(int n, const OrderList &xadj, const OrderList &adj, OrderList *newnum);
// Profile of a numbering.
long long profil1(int n, const OrderList &xadj, const OrderList &adj, const OrderList &num);
// Sorts list(1..n) so that keys(list(i)) ascend (quicksort, not stable).
void qsorto1(int n, const std::vector<double> &keys, OrderList *list);
// Largest front, in nodes, of the element order list(1..nelem).
int wfront1(int nelem, const OrderList &list, const OrderList &xnod, const OrderList &enod, int n);
// Insertion sort of list(1..n) by key(list(i)), stable.
void isorti1(int n, OrderList *list, const OrderList &key);

#endif
