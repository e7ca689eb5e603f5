#ifndef QEN_SOLVER_TABLES_H
#define QEN_SOLVER_TABLES_H
// Constant element-type tables of the solver, indexed 1-based as the solver
// uses them: type code 1 = 4-node quad, 2 = 3-node triangle, 3 = none,
// 4 = 9-node quad, 5 = 6-node triangle. Real values are single-precision
// constants widened to double, as the solver has always computed with them.

#include "qassert.h"

namespace solver_tables_detail {
constexpr int kNodes[5] = {4, 3, 0, 9, 6};
constexpr int kGauss[5] = {4, 1, 0, 9, 7};
constexpr int kGaussLine[5] = {2, 2, 0, 3, 3};
constexpr int kSides[5] = {4, 3, 0, 8, 6};
constexpr int kEdgePoints[5] = {2, 2, 0, 3, 3};

constexpr double W(float v) { return static_cast<double>(v); }

// gauss(3, 9, 5): (r, s, weight) per point per type.
constexpr double kGaussRule[5][9][3] = {
    {{W(-0.57735026f), W(-0.57735026f), W(1.0f)},
     {W(0.57735026f), W(-0.57735026f), W(1.0f)},
     {W(0.57735026f), W(0.57735026f), W(1.0f)},
     {W(-0.57735026f), W(0.57735026f), W(1.0f)}},
    {{W(0.33333333f), W(0.33333333f), W(0.5f)}},
    {},
    {{W(-0.77459669f), W(-0.77459669f), W(0.30864197f)},
     {W(-0.77459669f), W(0.0f), W(0.49382716f)},
     {W(-0.77459669f), W(0.77459669f), W(0.30864197f)},
     {W(0.0f), W(-0.77459669f), W(0.49382716f)},
     {W(0.0f), W(0.0f), W(0.79012346f)},
     {W(0.0f), W(0.77459669f), W(0.49382716f)},
     {W(0.77459669f), W(-0.77459669f), W(0.30864197f)},
     {W(0.77459669f), W(0.0f), W(0.49382716f)},
     {W(0.77459669f), W(0.77459669f), W(0.30864197f)}},
    {{W(0.10128651f), W(0.10128651f), W(0.06296959f)},
     {W(0.79742698f), W(0.10128651f), W(0.06296959f)},
     {W(0.10128651f), W(0.79742698f), W(0.06296959f)},
     {W(0.47014206f), W(0.05971587f), W(0.06619707f)},
     {W(0.47014206f), W(0.47014206f), W(0.06619707f)},
     {W(0.05971587f), W(0.47014206f), W(0.06619707f)},
     {W(0.33333333f), W(0.33333333f), W(0.1125f)}},
};

// gauss_along_line(2, 3, 5): (position, weight) per edge point per type.
constexpr double kGaussLineRule[5][3][2] = {
    {{W(-0.57735026f), W(1.0f)}, {W(0.57735026f), W(1.0f)}},
    {{W(-0.57735026f), W(1.0f)}, {W(0.57735026f), W(1.0f)}},
    {},
    {{-0.774596669241483, 0.555555555555556}, {0.0, 0.888888888888889},
     {0.774596669241483, 0.555555555555556}},
    {{-0.774596669241483, 0.555555555555556}, {0.0, 0.888888888888889},
     {0.774596669241483, 0.555555555555556}},
};

// shape_function(2, 9, 5): natural coordinates (r, s) of each node.
constexpr double kNodeCoords[5][9][2] = {
    {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
    {{0, 0}, {1, 0}, {0, 1}},
    {},
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}},
    {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 0.5}},
};

inline int TypeIndex(int type) {
  QEN_ASSERT(type >= 1 && type <= 5);
  return type - 1;
}
}  // namespace solver_tables_detail

inline int ntype_to_nodes_number(int type) {
  return solver_tables_detail::kNodes[solver_tables_detail::TypeIndex(type)];
}
inline int ntype_to_number_of_gauss_points(int type) {
  return solver_tables_detail::kGauss[solver_tables_detail::TypeIndex(type)];
}
inline int ntype_to_gauss_along_line(int type) {
  return solver_tables_detail::kGaussLine[solver_tables_detail::TypeIndex(type)];
}
inline int number_of_sides(int type) {
  return solver_tables_detail::kSides[solver_tables_detail::TypeIndex(type)];
}
inline int points_on_edge(int type) {
  return solver_tables_detail::kEdgePoints[solver_tables_detail::TypeIndex(type)];
}
// gauss(c, p, type): c = 1 r, 2 s, 3 weight; p = 1..9.
inline double gauss(int c, int p, int type) {
  QEN_ASSERT(c >= 1 && c <= 3 && p >= 1 && p <= 9);
  return solver_tables_detail::kGaussRule[solver_tables_detail::TypeIndex(type)][p - 1][c - 1];
}
// gauss_along_line(c, p, type): c = 1 position, 2 weight; p = 1..3.
inline double gauss_along_line(int c, int p, int type) {
  QEN_ASSERT(c >= 1 && c <= 2 && p >= 1 && p <= 3);
  return solver_tables_detail::kGaussLineRule[solver_tables_detail::TypeIndex(type)][p - 1][c - 1];
}
// shape_function(c, n, type): c = 1 r, 2 s; n = node 1..9 in lnods order.
inline double shape_function(int c, int n, int type) {
  QEN_ASSERT(c >= 1 && c <= 2 && n >= 1 && n <= 9);
  return solver_tables_detail::kNodeCoords[solver_tables_detail::TypeIndex(type)][n - 1][c - 1];
}

#endif
