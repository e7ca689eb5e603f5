/*
 * Checks the linked structure behind outlines: a list of segments, each owning its own chain of
 * points. The tests build lists by hand or from fixtures, copy, append, cut and delete, and then
 * follow the links to see that order, count and ownership came out right. The head record stays
 * with the caller, so removing or replacing the first segment changes its contents and not its
 * address. Lists closed into a ring are opened again before they are freed.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures.h"
#include "outline.h"
#include "outline_internal.h"

namespace {

using P3 = std::array<float, 3>;

// Collects point addresses, not values, so two lists that share a record can be told apart from
// two equal ones. The walk ends at a null next and must not be given a ring.
std::set<const BCPoint *> PointsOf(const Outline *list) {
  std::set<const BCPoint *> out;
  for (const Outline *s = list; s; s = s->next)
    for (const BCPoint *p = s->points; p; p = p->next) out.insert(p);
  return out;
}

int PointCount(const Outline *s) {
  int n = 0;
  for (const BCPoint *p = s->points; p; p = p->next) ++n;
  return n;
}

// An arc of n points along the x axis.
Outline *Arc(int n) {
  // The points lie on a straight line; only kind 2 makes this an arc. Kind and radius differ from
  // those of a new record, so a copy that misses them shows. Nodes run from 10 to 10 + n - 1.
  Outline *s = CreateOutline();
  s->kind = 2;
  s->radius = 3.0f;
  s->state = 7;
  for (int i = 0; i < n; ++i) {
    BCPoint *p = CreateBCPoint();
    p->pos[0] = float(i);
    p->node = 10 + i;
    if (s->points)
      AppendPointInTail(s->points, p);
    else
      s->points = p;
  }
  return s;
}

}  // namespace

TEST(OutlinePoints, NewRecords) {
  BCPoint *p = CreateBCPoint();
  EXPECT_EQ(p->flag, 1);
  EXPECT_EQ(p->node, 0);
  EXPECT_EQ(p->next, nullptr);
  Outline *s = CreateOutline();
  EXPECT_EQ(s->kind, 1);
  EXPECT_EQ(s->radius, 0.0f);
  EXPECT_EQ(s->points, nullptr);
  DeleteListPoints(p);
  DeleteAnOutline(s);
  EXPECT_EQ(DeleteListPoints(nullptr), 0);
  EXPECT_EQ(DeleteAnOutline(nullptr), 0);
}

TEST(OutlinePoints, UpdateKeepsLinksViewAndUserNumber) {
  BCPoint a{}, b{}, link{};
  b.next = &link;
  b.view_dir[0] = 2.0;
  b.user_point_num = 9;
  a.pos[1] = 4.0f;
  a.offset_dir[2] = 1.0f;
  a.flag = 0x21;
  a.node = 5;
  a.point_num = 3;
  a.view_dir[0] = 8.0;
  a.user_point_num = 1;
  // Despite the name, view_dir and user_point_num are left alone along with the links, so b keeps
  // 2.0 and 9 instead of taking 8.0 and 1.
  ASSERT_EQ(UpdateBCPointNotPointers(&b, &a), 0);
  EXPECT_EQ(b.pos[1], 4.0f);
  EXPECT_EQ(b.offset_dir[2], 1.0f);
  EXPECT_EQ(b.flag, 0x21);
  EXPECT_EQ(b.node, 5);
  EXPECT_EQ(b.point_num, 3);
  EXPECT_EQ(b.next, &link);
  EXPECT_EQ(b.view_dir[0], 2.0);
  EXPECT_EQ(b.user_point_num, 9);
  EXPECT_EQ(UpdateBCPointNotPointers(nullptr, &a), 1);
}

TEST(OutlinePoints, CopyOfAnArcMakesNewPoints) {
  Outline *arc = Arc(4);
  struct Case {
    int mode;
    int points;
  } cases[] = {{0, 4}, {2, 2}};
  // Mode 0 copies every point of the arc, mode 2 only two. The last point must be node 13 both
  // times, so mode 2 keeps the far end and not simply the first two points, which would end at
  // node 11.
  for (const Case &c : cases) {
    Outline *t = Arc(1);  // its former point is released
    ASSERT_EQ(CopyAnOutline(arc, t, c.mode), 0);
    EXPECT_EQ(PointCount(t), c.points) << c.mode;
    EXPECT_EQ(t->kind, 2);
    EXPECT_EQ(t->radius, 3.0f);
    EXPECT_EQ(t->state, 7);
    for (const BCPoint *p = t->points; p; p = p->next)
      for (const BCPoint *q = arc->points; q; q = q->next) EXPECT_NE(p, q);
    const BCPoint *last = t->points;
    while (last->next) last = last->next;
    EXPECT_EQ(last->node, 13);
    DeleteAnOutline(t);
  }
  // A line keeps only its end points.
  arc->kind = 1;
  Outline *t = CreateOutline();
  CopyAnOutline(arc, t, 0);
  EXPECT_EQ(PointCount(t), 2);
  EXPECT_EQ(CopyAnOutline(arc, nullptr, 0), 1);
  Outline *empty = CreateOutline();
  // An empty source gives status 1 and still clears the target, which held two points until now.
  // CopyOutLineList returns 0 in the same situation.
  EXPECT_EQ(CopyAnOutline(empty, t, 0), 1);
  EXPECT_EQ(t->points, nullptr);
  DeleteAnOutline(empty);
  DeleteAnOutline(t);
  DeleteAnOutline(arc);
}

TEST(OutlinePoints, SwapModeTwoKeepsAThirdPoint) {
  Outline *s = Arc(3);
  BCPoint *p = s->points, *q = p->next, *r = q->next;
  p->pos[0] = 5.0f;  // out of order: the sort swaps the first two
  // The sort exchanges the contents of p and q, not the records: p now holds node 11 and x = 1,
  // while p, q and r stay linked in that order.
  ASSERT_EQ(SortAnLineInCounterClockwise(s), 0);
  EXPECT_EQ(p->pos[0], 1.0f);
  EXPECT_EQ(p->node, 11);
  EXPECT_EQ(q->pos[0], 5.0f);
  EXPECT_EQ(p->next, q);
  EXPECT_EQ(q->next, r);
  EXPECT_EQ(PointCount(s), 3);
  ASSERT_EQ(SwapTwoBCPoints(q, r, 0), 0);  // other modes keep the links
  EXPECT_EQ(q->pos[0], 2.0f);
  EXPECT_EQ(q->next, r);
  EXPECT_EQ(r->prev, q);
  EXPECT_EQ(SwapTwoBCPoints(p, nullptr, 2), 1);
  DeleteAnOutline(s);
  Outline *four = Arc(4);
  EXPECT_EQ(SortAnLineInCounterClockwise(four), 1);
  DeleteAnOutline(four);
}

TEST(OutlinePoints, ComparisonsAndTurns) {
  const float a[3] = {1, 2, 3}, b[3] = {1.00004f, 2, 3}, c[3] = {1, 2, 3.0001f};
  // The tolerance lies between the difference of 0.00004 accepted here and that of 0.0001 refused
  // on the next line.
  EXPECT_EQ(IsTwoCoordPointsSame(a, b), 1);
  EXPECT_EQ(IsTwoCoordPointsSame(a, c), 0);
  EXPECT_EQ(IsTwoCoordPointsSame(a, nullptr), -1);
  EXPECT_EQ(IsTwoFloatsSame(1.0f, 1.5f, 0.6f), 1);
  // A difference equal to the tolerance does not count as the same.
  EXPECT_EQ(IsTwoFloatsSame(1.0f, 1.5f, 0.5f), 0);
  Outline *sq = UnitSquareOutline();
  int out = -1;
  ASSERT_EQ(ShouldReOrderNextLineOrNot(sq, sq->next, &out), 0);
  EXPECT_EQ(out, 1);  // counter-clockwise: left turns
  // Taken in reverse order the pair runs +y and then +x, a right turn, which gives 0.
  ASSERT_EQ(ShouldReOrderNextLineOrNot(sq->next, sq, &out), 0);
  EXPECT_EQ(out, 0);
  Outline *empty = CreateOutline();
  EXPECT_EQ(ShouldReOrderNextLineOrNot(sq, empty, &out), 1);
  DeleteAnOutline(empty);
  DeleteOutLineList(sq);
}

TEST(OutlineLists, CopyListSharesNoPoint) {
  Outline *src = UnitSquareOutline();
  Outline *dst = ClosedOutline({{9, 9, 9}, {8, 8, 8}});  // replaced
  ASSERT_EQ(CopyOutLineList(src, dst), 0);
  EXPECT_EQ(CountSegments(dst), 4);
  EXPECT_EQ(dst->prev, nullptr);
  EXPECT_EQ(StartPoints(dst), StartPoints(src));
  const Outline *s = src, *t = dst;
  for (; s && t; s = s->next, t = t->next) {
    const BCPoint *p = s->points, *q = t->points;
    for (; p && q; p = p->next, q = q->next) {
      EXPECT_NE(p, q);
      EXPECT_EQ(q->node, p->node);
      EXPECT_EQ(q->flag, p->flag);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(q->offset_dir[k], p->offset_dir[k]);
    }
  }
  // Looks up each copied point among all source points, which also catches sharing between
  // segments at different positions.
  for (const BCPoint *p : PointsOf(dst)) EXPECT_EQ(PointsOf(src).count(p), 0u);
  EXPECT_EQ(CopyOutLineList(nullptr, dst), 1);
  // An empty source empties the target.
  Outline *empty = CreateOutline();
  EXPECT_EQ(CopyOutLineList(empty, dst), 0);
  EXPECT_EQ(dst->points, nullptr);
  EXPECT_EQ(dst->next, nullptr);
  DeleteOutLineList(empty);
  DeleteOutLineList(src);
  DeleteOutLineList(dst);
}

TEST(OutlineLists, DeleteOneSegment) {
  struct Case {
    const char *name;
    int segments;
    int remove;  // 0-based; -1 a segment of another list
    int status;
    std::vector<float> starts_x;  // x of the start points left
  } cases[] = {
      {"head of two", 2, 0, 0, {1}},
      {"middle", 4, 1, 0, {0, 1, 0}},
      {"absent", 2, -1, 1, {0, 1}},
      {"only segment", 1, 0, 0, {}},
  };
  for (const Case &c : cases) {
    std::vector<P3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    pts.resize(c.segments == 1 ? 1 : c.segments);
    Outline *list = c.segments == 1 ? MakeOutline({{FixturePoint{{0, 0, 0}, {}, 1}, FixturePoint{{1, 0, 0}, {}, 2}}})
                                    : ClosedOutline(pts);
    Outline *other = UnitSquareOutline();
    Outline *victim = other;
    if (c.remove >= 0) {
      victim = list;
      for (int i = 0; i < c.remove; ++i) victim = victim->next;
    }
    // Removing the head has to leave the caller's pointer usable, so the next segment's contents
    // end up in the head record: of two segments, the one starting at x = 1 remains, at the old
    // address. Removing the only segment leaves an empty record.
    EXPECT_EQ(DeleteAnOutlineFromList(list, victim), c.status) << c.name;
    std::vector<float> xs;
    for (const P3 &p : StartPoints(list)) xs.push_back(p[0]);
    EXPECT_EQ(xs, c.starts_x) << c.name;
    EXPECT_EQ(list->prev, nullptr) << c.name;
    if (list->next) {
      EXPECT_EQ(list->next->prev, list) << c.name;
    }
    EXPECT_EQ(list->kind, 1) << c.name;
    DeleteOutLineList(other);
    DeleteOutLineList(list);  // the head is still the owner's
  }
  EXPECT_EQ(DeleteAnOutlineFromList(nullptr, nullptr), 1);
  Outline *l = CreateOutline();
  EXPECT_EQ(DeleteAnOutlineFromList(l, nullptr), 0);
  DeleteOutLineList(l);
}

TEST(OutlineLists, DeleteFromCircleKeepsItClosed) {
  Outline *list = ClosedOutline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  Outline *tail = GetOutlineListTail(list);
  tail->next = list;
  list->prev = tail;  // as the loop removal leaves it
  ASSERT_EQ(DeleteAnOutlineFromCircleList(list, tail), 0);
  Outline *new_tail = list->next->next;
  EXPECT_EQ(new_tail->next, list);
  EXPECT_EQ(list->prev, new_tail);  // never the freed tail
  // Deleting the head refills the same record from the second segment, which starts at x = 1. The
  // next links still form a ring, now of two, but prev is cleared.
  ASSERT_EQ(DeleteAnOutlineFromCircleList(list, list), 0);
  EXPECT_EQ(list->prev, nullptr);
  EXPECT_EQ(list->next->next, list);
  EXPECT_EQ(list->points->pos[0], 1.0f);
  GetOutlineListTail(list)->next = nullptr;
  EXPECT_EQ(CountSegments(list), 2);
  DeleteOutLineList(list);
}

TEST(OutlineLists, Append) {
  struct Case {
    const char *name;
    int first_node;  // 0: points without nodes
    bool repeat;     // every segment starts at the same node
    int segments;
  } cases[] = {{"distinct nodes", 1, false, 3}, {"node-0 points", 0, false, 3}, {"repeated node", 1, true, 3}};
  for (const Case &c : cases) {
    Outline *list = CreateOutline();
    for (int i = 0; i < c.segments; ++i) {
      // Nodes may be distinct, all 0 or all the same. None of this stops an append, so each case
      // ends with three segments.
      int n = c.first_node == 0 ? 0 : c.repeat ? c.first_node : c.first_node + i;
      Outline *seg = MakeOutline({{FixturePoint{{float(i), 0, 0}, {}, n}, FixturePoint{{float(i + 1), 0, 0}, {}, n}}});
      // Saved before the call, because the first append moves the points to the empty head and
      // leaves seg->points null. Later segments become part of the list and are freed with it.
      BCPoint *points = seg->points;
      ASSERT_EQ(AppendOutLine(list, seg), 0);
      if (i == 0) {
        // The empty head took the points; the bare record is ours.
        EXPECT_EQ(list->points, points) << c.name;
        EXPECT_EQ(seg->points, nullptr) << c.name;
        DeleteAnOutline(seg);
      }
    }
    EXPECT_EQ(CountSegments(list), c.segments) << c.name;
    EXPECT_EQ(StartPoints(list).back()[0], float(c.segments - 1)) << c.name;
    DeleteOutLineList(list);
  }
  EXPECT_EQ(AppendOutLine(nullptr, nullptr), 1);
}

TEST(OutlineLists, CopyPartialGrowsAShortTargetAndCuts) {
  Outline *src = ClosedOutline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  Outline *target = CreateOutline();
  Outline *first = src->next, *last = src->next->next->next;  // segments 2 to 4
  // The call returns 1 after this copy and also for a null source further down, so the status does
  // not tell whether anything was copied; the count and the start points do.
  EXPECT_EQ(CopyPartialOutLineList(src, first, last, target), 1);
  ASSERT_EQ(CountSegments(target), 3);
  EXPECT_EQ(StartPoints(target)[0][0], 1.0f);
  EXPECT_EQ(StartPoints(target)[2][0], 3.0f);
  // A longer target is cut after the copy of the last segment.
  Outline *longer = ClosedOutline({{9, 0, 0}, {9, 1, 0}, {9, 2, 0}, {9, 3, 0}, {9, 4, 0}}, 20);
  EXPECT_EQ(CopyPartialOutLineList(src, src, src->next, longer), 1);
  EXPECT_EQ(CountSegments(longer), 2);
  EXPECT_EQ(StartPoints(longer)[1][0], 1.0f);
  // A circular source: the range runs on past the tail.
  GetOutlineListTail(src)->next = src;
  Outline *wrap = CreateOutline();
  // The range starts at the fifth segment, steps over the joint and ends at the second: segments
  // 5, 1 and 2.
  EXPECT_EQ(CopyPartialOutLineList(src, GetOutlineListTail(src), src->next, wrap), 1);
  EXPECT_EQ(CountSegments(wrap), 3);
  GetOutlineListTail(src)->next = nullptr;
  EXPECT_EQ(CopyPartialOutLineList(nullptr, first, last, target), 1);
  DeleteOutLineList(wrap);
  DeleteOutLineList(longer);
  DeleteOutLineList(target);
  DeleteOutLineList(src);
}

TEST(OutlineLists, EmptyAndFree) {
  Outline *list = UnitSquareOutline();
  list->kind = 2;
  list->radius = 1.0f;
  list->marker = 1;
  // The head record survives with the fields checked below back at the values of a new outline.
  // Its points and the segments after it are gone, but the record itself still has to be deleted.
  EXPECT_EQ(DeleteOutLineListToEmpty(list), 0);
  EXPECT_EQ(list->points, nullptr);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->kind, 1);
  EXPECT_EQ(list->radius, 0.0f);
  EXPECT_EQ(list->marker, 0);
  EXPECT_EQ(DeleteOutLineListToEmpty(nullptr), 0);
  EXPECT_EQ(DeleteOutLineList(list), 0);
  EXPECT_EQ(DeleteOutLineList(nullptr), 0);
  EXPECT_EQ(GetOutlineListTail(nullptr), nullptr);
}
