/*
 * Checks the geometry lists, B-spline evaluation, segment intersection and bounding boxes. Small
 * helpers build heap points and curves, read a list back as ids, and wrap a surface whose knot,
 * control point and weight arrays live in vectors. List tests compare both link directions after
 * edits; surface tests compare evaluated points with control points or hand-computed values.
 * Ownership matters throughout: what a test builds is released by hand, through its list, or with
 * the model that holds it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <vector>

#include "fixtures.h"
#include "geometry3d.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Returns a heap point that belongs to the caller until a list takes it. Left at its default, the
// id is 0, which the container test uses to see that appending assigns numbers.
GeometryPoint *NewPoint(float x, float y, float z = 0.0f, int id = 0) {
  GeometryPoint *p = QenNew<GeometryPoint>();
  p->id = id;
  p->x = x;
  p->y = y;
  p->z = z;
  return p;
}

// A free-standing curve of points with ids 1..n.
Curve *NewCurve(const std::vector<std::array<float, 3>> &pts) {
  // Appending goes through the curve's own counter, so num_points agrees with the chain. An empty
  // input leaves a curve without points, which the copy test needs.
  Curve *c = QenNew<Curve>();
  int id = 1;
  for (const auto &p : pts) DefineDoubleListCurvePoints(c, NewPoint(p[0], p[1], p[2], id++), &c->num_points);
  return c;
}

// Follows next links only, so a broken prev link goes unnoticed here; pair it with
// ExpectConsistent after an edit. A null head gives an empty vector.
std::vector<int> Ids(const GeometryPoint *head) {
  std::vector<int> ids;
  for (; head != nullptr; head = head->next) ids.push_back(head->id);
  return ids;
}

// The chain read backwards from the tail must mirror the forward one.
void ExpectConsistent(const GeometryPoint *head, const GeometryPoint *tail) {
  // Compares addresses, not ids, since ids may repeat after a copy. The backward walk stops at a
  // null prev, so a head that still points back to something makes the second vector longer and
  // fails the test. Two null ends compare equal.
  std::vector<const GeometryPoint *> fwd, back;
  for (const GeometryPoint *p = head; p; p = p->next) fwd.push_back(p);
  for (const GeometryPoint *p = tail; p; p = p->prev) back.insert(back.begin(), p);
  EXPECT_EQ(fwd, back);
}

// A clamped surface with (p + 1) x (p + 1) control points on a bumpy grid.
struct TestSurface {
  // The surface holds raw pointers into the vectors below it, so this object must outlive every
  // use of s. Copying it would leave the copy's pointers aimed at the source's buffers.
  Surface s{};
  std::vector<float> ku, kv, w;
  std::vector<std::array<float, 3>> ctrl;
  explicit TestSurface(int p, bool weighted = false) {
    int n = p + 1;
    s.nu = s.nv = n;
    s.pu = s.pv = p;
    // Puts n zeros before n ones: degree 3 gives 0,0,0,0,1,1,1,1. Repeating each end knot p + 1
    // times makes the surface pass through its corner control points, which the corner checks rely
    // on.
    for (int i = 0; i < 2 * n; ++i) ku.push_back(i < n ? 0.0f : 1.0f);
    kv = ku;
    // The u index runs fastest, so the point at (i, j) is ctrl[j * n + i]. For degree 3 the
    // corners are 0, 3, 12 and 15, at grid positions (0,0), (3,0), (0,3) and (3,3).
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        ctrl.push_back({static_cast<float>(i), static_cast<float>(j), static_cast<float>((i * 7 + j * 3) % 5)});
    // Pointers are taken only once the vectors are filled, because a later push_back could
    // reallocate and leave them dangling.
    s.knots_u = ku.data();
    s.knots_v = kv.data();
    s.ctrl = reinterpret_cast<float(*)[3]>(ctrl.data());
    if (weighted) {
      // Equal weights of 1 cancel in the rational form, so a weighted surface must match the plain
      // one.
      w.assign(n * n, 1.0f);
      s.weights = w.data();
    }
  }
  std::array<float, 3> At(float u, float v) {
    // Scratch space for the basis values, one buffer per direction, sized from that direction's
    // degree.
    std::vector<float> bu(s.pu + 2), bv(s.pv + 2);
    std::array<float, 3> r{};
    PointToWorld(&s, u, v, bu.data(), bv.data(), &r[0], &r[1], &r[2]);
    return r;
  }
};

}  // namespace

// ---- Lists ------------------------------------------------------------------

TEST(GeometryLists, DeletePointAtEveryPosition) {
  // Ids start as 1, 2, 3, 4. Removing the second, then the head, then the tail leaves 3 alone, so
  // each kind of link repair is met before the list empties.
  Curve *c = NewCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  DeletePointInList(c->first->next, &c->first, &c->last);  // middle
  EXPECT_EQ(Ids(c->first), (std::vector<int>{1, 3, 4}));
  DeletePointInList(c->first, &c->first, &c->last);  // head
  EXPECT_EQ(c->first->prev, nullptr);
  DeletePointInList(c->last, &c->first, &c->last);  // tail
  EXPECT_EQ(c->last->next, nullptr);
  EXPECT_EQ(Ids(c->first), (std::vector<int>{3}));
  ExpectConsistent(c->first, c->last);
  DeletePointInList(c->first, &c->first, &c->last);  // only point
  EXPECT_EQ(c->first, nullptr);
  EXPECT_EQ(c->last, nullptr);
  // The delete takes the pointer's address so that it can clear it; here the curve has already
  // lost its points.
  DeleteACurve(&c);
  EXPECT_EQ(c, nullptr);
}

TEST(GeometryLists, InsertPoint) {
  GeometryPoint *head = nullptr, *tail = nullptr;
  GeometryPoint *a = NewPoint(0, 0, 0, 1);
  // A null anchor is accepted only while both ends are null; the death check below covers the same
  // call on a filled list.
  InsertPointInList(nullptr, a, &head, &tail);  // one-point list
  EXPECT_EQ(head, a);
  EXPECT_EQ(tail, a);
  GeometryPoint *b = NewPoint(0, 0, 0, 2);
  InsertPointInList(tail, b, &head, &tail);  // after the tail appends
  EXPECT_EQ(tail, b);
  GeometryPoint *c = NewPoint(0, 0, 0, 3);
  InsertPointInList(a, c, &head, &tail);  // in the middle
  EXPECT_EQ(Ids(head), (std::vector<int>{1, 3, 2}));
  // Linking c after a again without this check could make c its own successor and turn the walk in
  // Ids into an endless loop.
  InsertPointInList(a, c, &head, &tail);  // already there: unchanged
  EXPECT_EQ(Ids(head), (std::vector<int>{1, 3, 2}));
  ExpectConsistent(head, tail);
  // The statement runs in a child process, so the point it allocates and the stopped call leave
  // this process's list as it was.
  EXPECT_DEATH(InsertPointInList(nullptr, NewPoint(0, 0), &head, &tail), "\\*head == NULL && \\*tail == NULL");
  DeleteListOfPoints(&head, &tail);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(tail, nullptr);
}

TEST(GeometryLists, CurveListsAndDeleteACurve) {
  Curve *head = nullptr, *tail = nullptr;
  Curve *a = NewCurve({{0, 0, 0}});
  Curve *b = NewCurve({{1, 0, 0}, {2, 0, 0}});
  Curve *c = NewCurve({});
  InsertCurveInList(nullptr, a, &head, &tail);
  InsertCurveInList(tail, b, &head, &tail);
  InsertCurveInList(a, c, &head, &tail);  // a, c, b
  EXPECT_EQ(head->next, c);
  EXPECT_EQ(tail, b);
  EXPECT_EQ(b->prev, c);
  DeleteCurveInList(c, &head, &tail);  // neighbours joined
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  // A linked curve leaves its neighbours without a link to it; the list is
  // not mended and its ends stay.
  Curve *linked = b;
  DeleteACurve(&linked);
  EXPECT_EQ(linked, nullptr);
  EXPECT_EQ(a->next, nullptr);
  // The tail variable still holds the address of the curve just deleted, so it must move to a
  // before the list is released.
  tail = a;
  DeleteListOfCurves(&head, &tail);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(tail, nullptr);
  Curve *none = nullptr;
  DeleteACurve(&none);  // null is fine
}

TEST(GeometryLists, ContainerAppendsNumberEntriesAndDestroyFreesAll) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->geometry = CreateGeometry_3D();
  Geometry_3D *g = m->geometry;
  // Both points arrive with id 0 and the container numbers them from its count before the append,
  // giving 0 and 1. Curve points differ: they keep the ids they came with.
  DefineDoubleListSinglePoints(g, NewPoint(0, 0), &g->num_points);
  DefineDoubleListSinglePoints(g, NewPoint(1, 0), &g->num_points);
  EXPECT_EQ(Ids(g->point_head), (std::vector<int>{0, 1}));
  EXPECT_EQ(g->num_points, 2);
  DefineDoubleListSingleCurves(g, NewCurve({{0, 0, 0}}), &g->num_curves);
  DefineDoubleListSingleCurves(g, NewCurve({{0, 0, 0}}), &g->num_curves);
  EXPECT_EQ(g->curve_tail->id, 1);
  // Gives the surface several kinds of memory to release: knots, weights, a boundary list and a
  // second curve list. The second list is attached directly, so num_bounds counts the boundary
  // alone and stays 1.
  Surface *s = QenNew<Surface>();
  s->knots_u = QenNew<float>(4);
  s->weights = QenNew<float>(4);
  DefineDoubleListOfBoundaries(s, NewCurve({{0, 0, 0}, {1, 1, 1}}), &s->num_bounds);
  s->curve2_head = s->curve2_tail = NewCurve({{2, 2, 2}});
  DefineDoubleListOfSurfaces(g, s, &g->num_surfaces);
  EXPECT_EQ(s->num_bounds, 1);
  EXPECT_EQ(g->num_surfaces, 1);
  DestroyGeometry_3D(m);  // the sanitizer build checks for leaks
  EXPECT_EQ(m->geometry, nullptr);
  EXPECT_EQ(DestroyModel(m), 0);
}

TEST(GeometryLists, DeleteSurfaceInList) {
  Surface *head = nullptr, *tail = nullptr;
  Geometry_3D *g = CreateGeometry_3D();
  for (int i = 0; i < 3; ++i) {
    Surface *s = QenNew<Surface>();
    s->ctrl = QenNew<float[3]>(1);
    DefineDoubleListOfBoundaries(s, NewCurve({{0, 0, 0}}), &s->num_bounds);
    DefineDoubleListOfSurfaces(g, s, &g->num_surfaces);
  }
  head = g->surf_head;
  tail = g->surf_tail;
  Surface *middle = head->next;
  DeleteSurfaceInList(middle, &head, &tail);
  EXPECT_EQ(head->next, tail);
  EXPECT_EQ(tail->prev, head);
  // The delete works on local copies of the ends, so they are written back before the container is
  // destroyed. It is not handed the surface count, which therefore plays no part here.
  g->surf_head = head;
  g->surf_tail = tail;
  DestroyGeometry_3DOnly(g);
}

TEST(GeometryCopy, PointAndCurveCopies) {
  // The source lives on the stack and only its copy is heap memory, so only the copy is freed.
  // Every field that should survive gets a distinct value to expose a mix-up; point_number is the
  // one expected to return to 0.
  GeometryPoint src{};
  src.id = 7;
  src.point_number = 9;
  src.flag = 3;
  src.parameter = 0.5f;
  src.x = 1;
  src.y = 2;
  src.z = 3;
  src.u = 4;
  src.v = 5;
  src.extra[0] = 11;
  src.extra[2] = 13;
  src.extra_int = 14;
  GeometryPoint *p = CopyGeometryPoint(&src);
  EXPECT_EQ(p->id, 7);
  EXPECT_EQ(p->point_number, 0);
  EXPECT_EQ(p->flag, 3);
  EXPECT_EQ(p->parameter, 0.5f);
  EXPECT_EQ(p->z, 3.0f);
  EXPECT_EQ(p->v, 5.0f);
  EXPECT_EQ(p->extra[2], 13);
  EXPECT_EQ(p->extra_int, 14);
  std::free(p);

  Curve *source = NewCurve({{0, 0, 0}, {1, 0, 0}});
  source->first->flag = 5;
  source->first->point_number = 6;
  // This copy keeps ids but clears both flag and point_number, unlike the appending copy below,
  // which keeps point_number 6 and clears only flag.
  Curve *copy = CopyGeometryLine2(source);
  EXPECT_EQ(copy->num_points, 2);
  EXPECT_EQ(Ids(copy->first), (std::vector<int>{1, 2}));
  EXPECT_EQ(copy->first->flag, 0);
  EXPECT_EQ(copy->first->point_number, 0);
  ExpectConsistent(copy->first, copy->last);

  EXPECT_EQ(CopyGeometryLine(source, copy), 0);  // appends full copies
  EXPECT_EQ(copy->num_points, 4);
  EXPECT_EQ(Ids(copy->first), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(copy->first->next->next->point_number, 6);
  EXPECT_EQ(copy->first->next->next->flag, 0);
  ExpectConsistent(copy->first, copy->last);
  // Source and target are the same chain, so the copy must end at the points present at the start.
  // Following the growing tail would never finish; two points must become four.
  EXPECT_EQ(CopyGeometryLine(source, source), 0);  // onto itself: doubled once
  EXPECT_EQ(Ids(source->first), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(source->num_points, 4);

  Curve *empty = NewCurve({});
  Curve *empty_copy = CopyGeometryLine2(empty);
  ASSERT_NE(empty_copy, nullptr);
  EXPECT_EQ(empty_copy->first, nullptr);
  // Each call clears only the loop variable, so the four named pointers must not be used after
  // this loop.
  for (Curve *c : {source, copy, empty, empty_copy}) DeleteACurve(&c);
}

// ---- B-spline surfaces ----------------------------------------------------------

TEST(BSpline, ClampedCubicCornersAndClamping) {
  TestSurface t(3);
  auto c0 = t.At(0, 0), c15 = t.At(1, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c0[k], t.ctrl[0][k]);
    EXPECT_EQ(c15[k], t.ctrl[15][k]);
  }
  // Corners 3 and 12 tell the directions apart: u = 1 alone must reach x = 3, and v = 1 alone must
  // reach y = 3. Swapped directions would give 0 in both.
  auto c3 = t.At(1, 0), c12 = t.At(0, 1);
  EXPECT_EQ(c3[0], t.ctrl[3][0]);
  EXPECT_EQ(c12[1], t.ctrl[12][1]);
  // Parameters outside the knot range move to the nearest end, each direction on its own: (-0.5,
  // 2) evaluates as (0, 1).
  EXPECT_EQ(t.At(-0.5f, 2.0f), t.At(0, 1));
  EXPECT_EQ(t.At(1.5f, 0.25f), t.At(1, 0.25f));
}

TEST(BSpline, BasisPartitionOfUnity) {
  struct Case {
    int p, n;
    std::vector<float> knots;
  };
  const std::vector<Case> cases = {
      {3, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
      {2, 5, {0, 0, 0, 0.3f, 0.3f, 1, 1, 1}},     // repeated interior knot
      {3, 6, {0, 0, 0, 0, 0.25f, 0.7f, 1, 1, 1, 1}},
      {1, 3, {0, 1, 2, 3, 4}},                    // unclamped
      {0, 2, {0, 0.5f, 1}},
  };
  // The sweep runs past both ends of every knot vector. In the unclamped case the degree 1
  // functions sum to 1 only between knots 1 and 3; at t = 0.5 the raw sum would be 0.5, so t has
  // to be brought into that range first.
  for (const Case &c : cases) {
    for (float t = -0.2f; t <= 4.2f; t += 0.05f) {
      // Filled with -1 so that an entry the call leaves unwritten fails the sign check.
      std::vector<float> basis(c.p + 2, -1.0f);
      int first = -1;
      BSplineBasis(t, c.p, c.n, c.knots.data(), &first, basis.data());
      double sum = 0.0;
      for (int i = 0; i <= c.p; ++i) {
        EXPECT_GE(basis[i], -1e-6f);
        sum += basis[i];
      }
      EXPECT_NEAR(sum, 1.0, 1e-5) << "p=" << c.p << " t=" << t;
      EXPECT_GE(first, 0);
      // The p + 1 values apply to control points first to first + p, which must all exist. With p
      // = 3 and n = 6, first may be at most 2.
      EXPECT_LE(first + c.p, c.n - 1);
    }
  }
}

TEST(BSpline, BilinearMidpointAndRationalWithUnitWeights) {
  TestSurface lin(1);
  // At the middle both basis values are 0.5 in each direction, so each control point weighs 0.25.
  // The z values 0, 2, 3 and 0 give 1.25.
  auto mid = lin.At(0.5f, 0.5f);
  for (int k = 0; k < 3; ++k) {
    float avg = (lin.ctrl[0][k] + lin.ctrl[1][k] + lin.ctrl[2][k] + lin.ctrl[3][k]) / 4.0f;
    EXPECT_FLOAT_EQ(mid[k], avg);
  }
  TestSurface plain(3), rational(3, true);
  for (float u : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f})
    for (float v : {0.0f, 0.3f, 0.9f, 1.0f}) {
      auto a = plain.At(u, v), b = rational.At(u, v);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-5f);
    }
}

TEST(BSpline, ParametricToWorldEvaluatesBothCurveLists) {
  TestSurface t(3);
  // The start position 9, 9, 9 lies outside the control grid, so a point that is not evaluated
  // shows up. Parameters 1, 1 lead to the last corner; the second curve sets none and is expected
  // at the first.
  Curve *bound = NewCurve({{9, 9, 9}});
  bound->first->u = 1;
  bound->first->v = 1;
  Curve *second = NewCurve({{9, 9, 9}});
  t.s.bound_head = t.s.bound_tail = bound;
  t.s.curve2_head = t.s.curve2_tail = second;
  EXPECT_EQ(ParametricToWorld(&t.s), 0);
  EXPECT_EQ(bound->first->x, t.ctrl[15][0]);
  EXPECT_EQ(bound->first->z, t.ctrl[15][2]);
  EXPECT_EQ(second->first->y, t.ctrl[0][1]);
  // TestSurface does not release attached curves, so the test must.
  DeleteACurve(&bound);
  DeleteACurve(&second);
}

TEST(BSpline, GenerateBoundaryRunsAroundTheRectangle) {
  // Entry 1 supplies the curve id and entry 2 the point ids; each advances by what was used, so 5
  // becomes 6 and 100 becomes 107.
  int counters[3] = {0, 5, 100};
  Curve *c = GenerateBoundary(0.0f, 0.0f, 1.0f, 2.0f, 2, 1, counters);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id, 5);
  EXPECT_EQ(counters[1], 6);
  EXPECT_EQ(counters[2], 107);
  // Two steps along u and one along v give 2 * (2 + 1) = 6 points around, plus a closing point at
  // the start position with its own id, 106.
  EXPECT_EQ(c->num_points, 7);
  EXPECT_EQ(c->current, c->last);
  const float expect[7][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {1, 2}, {0.5f, 2}, {0, 2}, {0, 0}};
  int i = 0;
  for (GeometryPoint *p = c->first; p; p = p->next, ++i) {
    // Stops the test before a longer list could index past the expected table.
    ASSERT_LT(i, 7);
    EXPECT_EQ(p->id, 100 + i);
    EXPECT_EQ(p->u, expect[i][0]);
    EXPECT_EQ(p->v, expect[i][1]);
  }
  EXPECT_EQ(i, 7);
  DeleteACurve(&c);
  // Zero divisions along a side yield no curve.
  EXPECT_EQ(GenerateBoundary(0, 0, 1, 1, 0, 1, counters), nullptr);
}

// ---- Plane intersection ---------------------------------------------------------

TEST(LineIntersection, ResultsByMode) {
  struct Case {
    float p1[2], p2[2], p3[2], p4[2];
    int mode, result;
  };
  // Each hit lies at (1, 0). Mode 0 accepts segment ends. Modes 1 and 2 reject the end of the
  // first segment with 4 and 5, while mode 3 accepts it but rejects the end of the second with 6.
  // Codes 1, 2 and 3 report parallel lines, a crossing outside the first segment and one outside
  // the second.
  const Case cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 0, 0}, {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1, 0},
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 2, 0}, {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 3, 0},
      {{0, 0}, {1, 0}, {1, -1}, {1, 1}, 0, 0}, {{0, 0}, {1, 0}, {1, -1}, {1, 1}, 3, 0},
      {{0, 0}, {1, 0}, {1, -1}, {1, 1}, 1, 4}, {{0, 0}, {1, 0}, {1, -1}, {1, 1}, 2, 5},
      {{1, -1}, {1, 1}, {0, 0}, {1, 0}, 3, 6},  // end of the second segment
      {{1, -1}, {1, 1}, {0, 0}, {1, 0}, 1, 4},  // the same for mode 1
      {{1, -1}, {1, 1}, {1, 0}, {3, 0}, 1, 4},  // its start
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, 1},   // parallel
      {{0, 0}, {1, 0}, {3, -1}, {3, 1}, 0, 2},  // beyond the first segment
      {{0, 0}, {2, 0}, {1, 1}, {1, 2}, 0, 3},   // beyond the second
  };
  for (const Case &c : cases) {
    // The -7 marker shows whether a rejected intersection wrote to the output.
    float out[2] = {-7, -7};
    EXPECT_EQ(LineIntersection2D_UV(c.p1, c.p2, c.p3, c.p4, out, c.mode), c.result)
        << "mode " << c.mode << " p2.x " << c.p2[0];
    if (c.result == 0) {
      EXPECT_FLOAT_EQ(out[0], 1.0f);
      EXPECT_FLOAT_EQ(out[1], 0.0f);
    } else {
      EXPECT_EQ(out[0], -7.0f);
    }
  }
}

// ---- Bounding boxes ---------------------------------------------------------------

TEST(Bounds, FindMeshMinMaxCases) {
  EXPECT_EQ(FindMeshMinMax(nullptr), 2);

  // Node 4 is referenced by no element and stays out of the box.
  Model *m = BuildModel({{2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {50, 50, 50}}, {{ELEM_TRIA3, {1, 2, 3}}});
  EXPECT_EQ(FindMeshMinMax(m), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m->min[k], m->nodes[0]->coord[0][k]);
    EXPECT_EQ(m->max[k], m->min[k]);
  }
  // Elements that reference no valid node leave the box alone.
  m->elements[0]->conn[0] = 0;
  // Valid node ids here are 1 to 4, so 0, 99 and -3 cover zero, too large and negative.
  m->elements[0]->conn[1] = 99;
  m->elements[0]->conn[2] = -3;
  // A marker value: result 3 must leave the old box in place instead of an inverted one.
  m->min[0] = -1.0f;
  EXPECT_EQ(FindMeshMinMax(m), 3);
  EXPECT_EQ(m->min[0], -1.0f);
  // Unlike the element-based search, this takes in the unreferenced node 4, so the maximum rises
  // to 50.
  UpdateMaxMin(m);  // all nodes
  EXPECT_EQ(m->min[0], 2.0f);
  EXPECT_EQ(m->max[2], 50.0f);
  DestroyModel(m);

  Model *bare = CreateModel(nullptr, 0, 0, 0);
  EXPECT_EQ(FindMeshMinMax(bare), 1);
  bare->geometry = CreateGeometry_3D();
  EXPECT_EQ(FindMeshMinMax(bare), 0);  // empty geometry: inverted box
  // Starting from opposite extremes lets the first point set both bounds, as the point added below
  // does.
  EXPECT_EQ(bare->min[1], FLT_MAX);
  EXPECT_EQ(bare->max[1], -FLT_MAX);
  DefineDoubleListSinglePoints(bare->geometry, NewPoint(1, 2, 3), &bare->geometry->num_points);
  EXPECT_EQ(FindMeshMinMax(bare), 0);
  EXPECT_EQ(bare->min[2], 3.0f);
  EXPECT_EQ(bare->max[0], 1.0f);
  DestroyModel(bare);
}

TEST(Bounds, GeometryBoxesOfCurvesAndSurfaces) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  Geometry_3D *g = m->geometry = CreateGeometry_3D();
  // The model box needs every source: x from the curve (-1 to 2), lowest z from the surface
  // boundary (-4), and highest y and z from its second curve list (9 and 7). Skipping one list
  // breaks at least one bound.
  DefineDoubleListSinglePoints(g, NewPoint(0, 0, 0), &g->num_points);
  DefineDoubleListSingleCurves(g, NewCurve({{-1, 5, 0}, {2, 1, 0}}), &g->num_curves);
  Surface *s = QenNew<Surface>();
  DefineDoubleListOfBoundaries(s, NewCurve({{0, 0, -4}, {1, 0, 0}}), &s->num_bounds);
  s->curve2_head = s->curve2_tail = NewCurve({{0, 9, 7}});
  DefineDoubleListOfSurfaces(g, s, &g->num_surfaces);

  ComputeMinMaxAndBounds(m);
  Curve *c = g->curve_head;
  EXPECT_EQ(c->min[0], -1.0f);
  EXPECT_EQ(c->max[1], 5.0f);
  EXPECT_EQ(s->min[2], -4.0f);
  EXPECT_EQ(s->max[1], 9.0f);
  EXPECT_EQ(s->max[2], 7.0f);
  // The surface's own box must not pick up the separate curve, whose x reaches -1.
  EXPECT_EQ(s->min[0], 0.0f);
  const float min[3] = {-1, 0, -4}, max[3] = {2, 9, 7};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m->min[k], min[k]);
    EXPECT_EQ(m->max[k], max[k]);
  }
  DestroyModel(m);
}
