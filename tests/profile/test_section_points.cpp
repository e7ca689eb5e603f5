// Distances, angles and the point lists of a binder trace.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "profile_shape.h"

namespace {

TEST(SectionPoints, Distances) {
  const float o[3] = {0, 0, 0}, p[3] = {1, 2, 2}, up[3] = {1, 2, 7};
  EXPECT_FLOAT_EQ(dist(o, p), 3.0f);
  EXPECT_FLOAT_EQ(dist_xy(o, p), std::sqrt(5.0f));
  EXPECT_EQ(dist_xy(p, up), 0.0f);  // one vertical
  EXPECT_FLOAT_EQ(dist(p, up), 5.0f);
  const double a[3] = {1, 1, 1}, b[3] = {3, 4, 7};
  EXPECT_DOUBLE_EQ(distdouble(a, b), 7.0);
  const float q[3] = {3, 4, 5}, r[3] = {1, 1, 1}, axis[3] = {1, 0, 2};
  EXPECT_FLOAT_EQ(prod_left_right(q, r, axis), 10.0f);
  EXPECT_FLOAT_EQ(prod_left_right(r, q, axis), -10.0f);
}

TEST(SectionPoints, SlopeAngles) {
  const float p[3] = {0, 0, 0}, below[3] = {3, 0, -4}, level[3] = {5, 5, 0};
  EXPECT_FLOAT_EQ(uvo_angle(p, below), static_cast<float>(std::asin(0.8)));
  EXPECT_FLOAT_EQ(uvo_angle(below, p), static_cast<float>(-std::asin(0.8)));
  EXPECT_EQ(uvo_angle(p, level), 0.0f);
  EXPECT_EQ(uvo_angle(p, p), 0.0f);  // no 0/0
  // 1 + 2^-25 rounds to a distance of 1: the quotient is above 1.
  const float top[3] = {0, 0, 1}, bottom[3] = {0, 0, -std::ldexp(1.0f, -25)};
  EXPECT_EQ(uvo_angle(top, bottom), static_cast<float>(std::asin(1.0)));
}

TEST(SectionPoints, SmallOperations) {
  struct Case { float a, b, c, want; } det[] = {{1, 5, 6, 1}, {1, 4, 4, 0}, {1, 2, 5, -16}, {2, 10, 3, std::sqrt(76.0f)}};
  for (const auto &k : det) EXPECT_FLOAT_EQ(deltadet(k.a, k.b, k.c), k.want) << k.a << " " << k.b << " " << k.c;
  // A quarter of a 4-long segment back from u1 = 10 towards u0 = 0.
  EXPECT_FLOAT_EQ(split(0.0f, 10.0f, -3.0f, 1.0f), 7.5f);
  EXPECT_FLOAT_EQ(split(2.0f, 6.0f, -2.0f, 2.0f), 4.0f);
  EXPECT_EQ(split(2.0f, 6.0f, 0.0f, 0.0f), 6.0f);  // zero-length segment
  ProfileShape s{};
  s.gamma = static_cast<float>(M_PI / 3.0);
  EXPECT_NEAR(split_1(&s, 10.0, 1.5), 7.0, 1e-6);
  s.gamma = 0.0f;
  EXPECT_DOUBLE_EQ(split_1(&s, 10.0, 1.5), 8.5);
  EXPECT_EQ(maximum(1.0f, 2.0f), 2.0f);
  EXPECT_EQ(maximum(3.0f, 2.0f), 3.0f);
  EXPECT_EQ(minimum(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(minimum(3.0f, 2.0f), 2.0f);
  // On equality the second argument: tell 0 from -0.
  EXPECT_TRUE(std::signbit(maximum(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(maximum(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit(minimum(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(minimum(-0.0f, 0.0f)));
}

struct Trace {
  SectionPoint *head = nullptr, *tail = nullptr;
  ~Trace() { free_section_points(head); }
  void Add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    ASSERT_EQ(projection_to_section(&head, &tail, p), 0);
  }
};

TEST(SectionPoints, TraceSlopesAndLengths) {
  Trace t;
  t.Add(0, 0, 0);
  t.Add(3, 0, -4);
  t.Add(3, 12, -9);
  SectionPoint *p0 = t.head, *p1 = p0->next, *p2 = t.tail;
  ASSERT_EQ(p1->next, p2);
  EXPECT_EQ(p0->prev, nullptr);
  EXPECT_EQ(p2->prev, p1);
  EXPECT_EQ(p2->next, nullptr);
  EXPECT_EQ(p2->x, 3.0f);
  EXPECT_EQ(p2->y, 12.0f);
  EXPECT_EQ(p2->z, -9.0f);
  EXPECT_EQ(p2->length, 0.0f);
  EXPECT_EQ(p2->slope, 0.0f);
  list_slopes(p0, p2);
  list_lengths(p0, p2);
  EXPECT_FLOAT_EQ(p0->slope, static_cast<float>(std::asin(0.8)));
  EXPECT_FLOAT_EQ(p1->slope, static_cast<float>(std::asin(5.0 / 13.0)));
  EXPECT_FLOAT_EQ(p2->slope, p1->slope);  // the last keeps the last segment's
  EXPECT_EQ(p0->length, 0.0f);
  EXPECT_FLOAT_EQ(p1->length, 5.0f);
  EXPECT_FLOAT_EQ(p2->length, 18.0f);

  // The last point given bounds the walk.
  list_slopes(p0, p1);
  EXPECT_FLOAT_EQ(p1->slope, p0->slope);
}

// A trace in the x-z plane rising 1 in 2 out to 2, level to 3, falling
// at 45 degrees to 4 (its chord from 3 ends at the cursor). Landings on the
// falling chord's line behind its start stand 3 - x above the level there;
// one on the trace behind it takes the trace's height two chords back.
TEST(SectionPoints, LandingsBehindTheirChordOnTheTrace) {
  Trace t;
  t.Add(0, 0, -1);
  t.Add(2, 0, 0);
  t.Add(3, 0, 0);
  t.Add(4, 0, -1);
  const float origin[3] = {0, 0, 5};
  const struct {
    double x, z;
    bool on;
  } cases[] = {
      {3.5, -0.5, true},      // on the chord
      {3.0, 0.0, true},       // at its start
      {2.9996, 0.0004, true},  // within the tolerance
      {2.999, 0.001, false},
      {2.5, 0.5, false},
      {2.5, 0.0, true},   // on the level
      {1.0, -0.5, true},  // on the rise
      {1.0, 0.0, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LandsOnTrace(t.tail, origin, c.x, c.z, 5e-4), c.on) << c.x << " " << c.z;
}

TEST(SectionPoints, OnePointTrace) {
  Trace t;
  t.Add(1, 2, 3);
  t.head->slope = 7.0f;
  t.head->length = 7.0f;
  list_slopes(t.head, t.tail);
  list_lengths(t.head, t.tail);
  EXPECT_EQ(t.head->slope, 0.0f);
  EXPECT_EQ(t.head->length, 0.0f);
  EXPECT_EQ(t.head, t.tail);
}

}  // namespace
