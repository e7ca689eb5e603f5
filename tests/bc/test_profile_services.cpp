// What the profile construction relies on when it copies points between
// curves: the copy is a new point with the source's values and its own links.
#include <gtest/gtest.h>

#include <cstdlib>

#include "boundary_curve.h"
#include "geometry3d.h"
#include "qalloc.h"

namespace {

TEST(CreatePointCopyOnLine, AppendsAnUnlinkedCopyAndLeavesTheSourceList) {
  Curve *source = QenNew<Curve>();
  Curve *target = QenNew<Curve>();
  ASSERT_TRUE(source && target);
  GeometryPoint *a = QenNew<GeometryPoint>(), *b = QenNew<GeometryPoint>(), *t = QenNew<GeometryPoint>();
  a->id = 7;
  a->x = 1.5f;
  a->y = -2.0f;
  a->z = 3.25f;
  a->u = 0.6f;
  a->v = 0.8f;
  DefineDoubleListCurvePoints(source, a, &source->num_points);
  DefineDoubleListCurvePoints(source, b, &source->num_points);
  DefineDoubleListCurvePoints(target, t, &target->num_points);

  CreatePointCopyOnLine(target, a);
  ASSERT_EQ(target->num_points, 2);
  GeometryPoint *copy = target->last;
  ASSERT_NE(copy, a);
  EXPECT_EQ(copy->id, 7);
  EXPECT_EQ(copy->x, 1.5f);
  EXPECT_EQ(copy->y, -2.0f);
  EXPECT_EQ(copy->z, 3.25f);
  EXPECT_EQ(copy->u, 0.6f);
  EXPECT_EQ(copy->v, 0.8f);
  EXPECT_EQ(copy->prev, t);
  EXPECT_EQ(t->next, copy);
  EXPECT_EQ(copy->next, nullptr);
  // The source keeps its chain.
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prev, a);
  EXPECT_EQ(source->last, b);
  EXPECT_EQ(source->num_points, 2);

  CreatePointCopyOnLine(nullptr, a);  // no curve: nothing
  DestroyCurvePoints(source);
  DestroyCurvePoints(target);
  std::free(source);
  std::free(target);
}

}  // namespace
