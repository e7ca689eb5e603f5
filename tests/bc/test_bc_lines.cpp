/*
 * Exercises the line set that a model carries: points go in through BCInsertPoint, which makes the
 * set and its first line on demand, and the tests then follow the links, numbers, flags and counts
 * that each operation leaves behind. LineModel supplies the model, and its Line() reads the set's
 * current line, so a point has to be inserted before it is called. Numbers and SegmentNodes
 * flatten the linked lists into vectors, which lets one comparison check both order and content.
 * The later tests copy, transform and free sets, and carry a line into outline segments and back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bc.h"
#include "fixtures.h"
#include "line_helpers.h"
#include "model.h"
#include "outline.h"
#include "qalloc.h"

namespace {

// Walks the next links from the first point, so a comparison with the result also proves the order
// of the chain. The flag picks user_point_num over point_num, and the two differ as soon as a line
// holds automatic points.
std::vector<int> Numbers(const BCLine *line, bool user) {
  std::vector<int> v;
  for (const BCPoint *p = line->first; p; p = p->next) v.push_back(user ? p->user_point_num : p->point_num);
  return v;
}

struct LineModel {
  Model *model = CreateModel(nullptr, 0, 0, 0);
  ~LineModel() { DestroyModel(model); }
  BCLine *Line() const { return model->line_state->current; }
};

TEST(BCLines, FirstInsertionMakesSetAndLine) {
  LineModel lm;
  // A point with nothing after it yields null, so null is the normal result of appending and does
  // not mean failure.
  EXPECT_EQ(BCInsertPoint(lm.model, 0, 1.0, 2.0, 3.0), nullptr);
  ASSERT_NE(lm.model->line_state, nullptr);
  const BCLineState *set = lm.model->line_state;
  EXPECT_EQ(set->count, 1);
  EXPECT_EQ(set->first, set->current);
  EXPECT_EQ(set->display, 3);
  const BCLine *line = lm.Line();
  EXPECT_EQ(line->id, 1);
  EXPECT_EQ(line->display, 3);
  EXPECT_EQ(line->state, set);
  ASSERT_EQ(line->count, 1);
  const BCPoint *p = line->first;
  EXPECT_EQ(p, line->last);
  EXPECT_EQ(p, line->current);
  EXPECT_EQ(p->line, line);
  EXPECT_EQ(p->point_num, 1);
  EXPECT_EQ(p->user_point_num, 1);
  EXPECT_EQ(p->flag, 3);  // the current point of the current line
  EXPECT_FLOAT_EQ(p->pos[2], 3.0f);
  EXPECT_EQ(p->view_dir[0], 0.0);
  EXPECT_EQ(p->view_dir[2], 1.0);
  EXPECT_EQ(BCInsertPoint(nullptr, 0, 0, 0, 0), nullptr);
}

TEST(BCLines, AutomaticPointTakesTheNextUserNumber) {
  LineModel lm;
  BCInsertPoint(lm.model, 1, 0, 0, 0);
  EXPECT_EQ(BCInsertPoint(lm.model, 1, 2, 0, 0), nullptr);  // after the last: no next
  BCLine *line = lm.Line();
  // Moving the current point back to the first makes the next insertion land in the middle of the
  // line instead of at its end.
  line->current = line->first;
  BCPoint *next = BCInsertPoint(lm.model, 3, 1, 0, 0);
  EXPECT_EQ(next, line->last);
  EXPECT_EQ(Numbers(line, false), (std::vector<int>{1, 2, 3}));
  // The automatic point at x = 1 takes number 2, the next user number, and the user point behind
  // it keeps 2. Hence 1, 2, 2 here against the running 1, 2, 3 of point_num, and a count of two
  // user points.
  EXPECT_EQ(Numbers(line, true), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(line->first->next->flag, BCPOINT_AUTO | 3);
  EXPECT_EQ(line->first->flag, 1);
  EXPECT_EQ(BCCountUserPoints(line), 2);
  // Before the current point: the result is the new point's predecessor.
  EXPECT_EQ(BCInsertPoint(lm.model, 0, 0.5, 0, 0), line->first);
  // The automatic point at x = 1 was current, so the new point goes between it and the first
  // point.
  EXPECT_FLOAT_EQ(line->first->next->pos[0], 0.5f);
}

TEST(BCLines, DeletingPoints) {
  LineModel lm;
  for (int i = 0; i < 3; ++i) BCInsertPoint(lm.model, 1, i, 0, 0);
  BCLineState *set = lm.model->line_state;
  BCLine *line = lm.Line();
  BCPoint *middle = line->first->next;
  ASSERT_EQ(line->current, line->last);
  // Deleting the current last point hands both roles, current and last, to its predecessor.
  BCDeleteNode(set, line, line->last);
  EXPECT_EQ(line->current, middle);
  EXPECT_EQ(line->last, middle);
  EXPECT_EQ(middle->next, nullptr);
  EXPECT_EQ(line->count, 2);
  BCDeleteNode(set, line, line->first);
  EXPECT_EQ(line->first, middle);
  // The survivor was number 2 and moves up to 1, since deleting renumbers the points behind the
  // gap.
  EXPECT_EQ(middle->point_num, 1);
  BCDeleteNode(set, line, middle);
  // The line itself outlives its last point and stays as an empty line with null links.
  EXPECT_EQ(line->first, nullptr);
  EXPECT_EQ(line->last, nullptr);
  EXPECT_EQ(line->current, nullptr);
  EXPECT_EQ(line->count, 0);
}

// The line runs user, automatic, user, automatic, automatic at x = 0 to 4. Both ends of the range
// are exclusive, so the first call finds nothing between neighbours, the second removes x = 1 and
// x = 3, and the third, with a null end, also takes the last point.
TEST(BCLines, DeleteAutoPointsBetweenTwoPoints) {
  LineModel lm;
  BCInsertPoint(lm.model, 1, 0, 0, 0);
  BCInsertPoint(lm.model, 3, 1, 0, 0);
  BCInsertPoint(lm.model, 1, 2, 0, 0);
  BCInsertPoint(lm.model, 3, 3, 0, 0);
  BCInsertPoint(lm.model, 3, 4, 0, 0);
  BCLineState *set = lm.model->line_state;
  BCLine *line = lm.Line();
  BCPoint *start = line->first, *user = start->next->next;
  BCDeleteAutoPoints(set, line, start, start->next);  // end = start's successor
  EXPECT_EQ(line->count, 5);
  BCDeleteAutoPoints(set, line, start, line->last);  // keeps the user point and the end
  EXPECT_EQ(line->count, 3);
  EXPECT_EQ(start->next, user);
  // The remaining automatic point at x = 4 shows 3, the number following that of the user point
  // before it.
  EXPECT_EQ(Numbers(line, true), (std::vector<int>{1, 2, 3}));
  BCDeleteAutoPoints(set, line, user, nullptr);  // to the end of the line
  EXPECT_EQ(line->count, 2);
  EXPECT_EQ(line->last, user);
}

TEST(BCLines, FreeStandingLineAndSetsAreFreed) {
  BCLine *line = MakeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  BCDestroyLine(line);
  BCDestroyLine(nullptr);

  LineModel lm;
  BCInsertPoint(lm.model, 1, 0, 0, 0);
  BCLineState *set = lm.model->line_state;
  BCLine *second = QenNew<BCLine>();
  // The second line is linked in by hand, so its back pointer, both neighbour links, the set's
  // last and current, and the count must agree before BCDestroyLine takes the line out of the set
  // again.
  second->state = set;
  second->prev = set->last;
  set->last->next = second;
  set->last = second;
  set->count = 2;
  set->current = second;
  BCInsertPoint(lm.model, 1, 5, 0, 0);
  BCDestroyLine(second);
  EXPECT_EQ(set->count, 1);
  EXPECT_EQ(set->last, set->first);
  EXPECT_EQ(set->current, set->first);
  EXPECT_EQ(set->first->next, nullptr);
  EXPECT_EQ(DestroyMeshInModel(lm.model), 0);
  // The pointer has to be cleared here because the LineModel destructor destroys the same model
  // afterwards.
  EXPECT_EQ(lm.model->line_state, nullptr);
  EXPECT_EQ(BCDestroyLineState(nullptr), 1);
}

TEST(BCLines, DuplicateSetMapsItsPointers) {
  LineModel lm;
  for (int i = 0; i < 3; ++i) BCInsertPoint(lm.model, 1, i, 0, 0);
  const BCLineState *set = lm.model->line_state;
  // Puts current on the middle point, so that a copy which merely reset it to the first or last
  // point would be noticed.
  set->first->current = set->first->first->next;
  BCLineState *copy = BCDuplicateLineSet(set);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->count, 1);
  BCLine *line = copy->first;
  EXPECT_NE(line, set->first);
  EXPECT_EQ(copy->current, line);
  EXPECT_EQ(copy->last, line);
  EXPECT_EQ(line->state, copy);
  EXPECT_EQ(line->current, line->first->next);
  EXPECT_EQ(line->last, line->first->next->next);
  for (const BCPoint *p = line->first; p; p = p->next) EXPECT_EQ(p->line, line);
  EXPECT_FLOAT_EQ(line->last->pos[0], 2.0f);
  // The copy belongs to the caller and is freed apart from the model's own set.
  BCDestroyLineState(copy);
  EXPECT_EQ(BCDuplicateLineSet(nullptr), nullptr);
}

TEST(BCLines, DialogSectionsAreFreed) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  m->dialog = QenNew<BCDialog>();
  // Each section heads a chain of two-word cells whose first word links to the next cell. Two
  // cells per section make the model's destruction follow that link and not just free the head.
  for (void *&list : m->dialog->sections) {
    void **cell = QenNew<void *>(2);
    cell[0] = QenNew<void *>(2);  // a second cell behind the first
    list = cell;
  }
  EXPECT_EQ(DestroyModel(m), 0);
}

TEST(BCLines, LineAndPointStates) {
  LineModel lm;
  BCInsertPoint(lm.model, 1, 0, 0, 0);
  BCInsertPoint(lm.model, 3, 1, 0, 0);
  BCLineState *set = lm.model->line_state;
  BCLine *line = lm.Line();
  EXPECT_EQ(line->first->flag, 1);
  EXPECT_EQ(line->last->flag, BCPOINT_AUTO | 3);
  // Background replaces the low state bits with 0x11 and leaves BCPOINT_AUTO standing.
  // BCSetLineStates can therefore restore 3 to the current point and 1 to the other without losing
  // which one is automatic.
  BCSetLineBackground(set);
  EXPECT_EQ(line->display, 0x11);
  EXPECT_EQ(line->first->flag, 0x11);
  EXPECT_EQ(line->last->flag, BCPOINT_AUTO | 0x11);
  BCSetLineStates(set);
  EXPECT_EQ(line->display, 3);
  EXPECT_EQ(line->first->flag, 1);
  EXPECT_EQ(line->last->flag, BCPOINT_AUTO | 3);
}

TEST(BCLines, TransformingEveryPoint) {
  LineModel lm;
  BCInsertPoint(lm.model, 1, 1, 2, 3);
  // Row-major 4x4 matrix with the translation in its fourth column: (1, 2, 3) becomes (11, -18,
  // 3.5).
  const double shift[16] = {1, 0, 0, 10, 0, 1, 0, -20, 0, 0, 1, 0.5, 0, 0, 0, 1};
  BCUnTip(lm.model, shift);
  const float *p = lm.Line()->first->pos;
  EXPECT_FLOAT_EQ(p[0], 11.0f);
  EXPECT_FLOAT_EQ(p[1], -18.0f);
  EXPECT_FLOAT_EQ(p[2], 3.5f);
  lm.model->center[0] = 11.0f;
  lm.model->center[1] = -19.0f;
  const float quarter_turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  // The turn is about the model's centre. The point lies (0, 1) from (11, -19), the rotation makes
  // that (-1, 0), and the result is (10, -19). The pointer p stays valid because positions change
  // in place.
  BCTip(lm.model, quarter_turn);
  EXPECT_FLOAT_EQ(p[0], 10.0f);
  EXPECT_FLOAT_EQ(p[1], -19.0f);
}

// Lists the two end nodes of each segment in turn, so a shared corner shows up twice. It also
// checks that a segment has exactly two points.
std::vector<int> SegmentNodes(const Outline *list) {
  std::vector<int> v;
  for (const Outline *s = list; s; s = s->next) {
    EXPECT_EQ(s->kind, 1);
    v.push_back(s->points->node);
    v.push_back(s->points->next->node);
    EXPECT_EQ(s->points->next->next, nullptr);
  }
  return v;
}

TEST(BCLines, LineToOutline) {
  LineOwner l(MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  int node = 1;
  for (BCPoint *p = l.line->first; p; p = p->next) p->node = node++;
  struct Case {
    int open;
    std::vector<int> nodes;
  };
  // With open at 0 the four points give four segments, the last running from node 4 back to 1.
  // With open at 1 that closing segment is left out and three remain.
  for (const Case &k : {Case{0, {1, 2, 2, 3, 3, 4, 4, 1}}, Case{1, {1, 2, 2, 3, 3, 4}}}) {
    SCOPED_TRACE(k.open);
    Outline *list = CreateOutline();
    EXPECT_EQ(ConvertBCLineToOutline(l.line, list, k.open), 0);
    EXPECT_EQ(SegmentNodes(list), k.nodes);
    // The outline holds points of its own, so deleting the list leaves the line intact for the
    // next case.
    EXPECT_NE(list->points, l.line->first);
    DeleteOutLineList(list);
  }
  Outline *list = CreateOutline();
  LineOwner one(MakeLine({{0, 0, 0}}));
  // A single point cannot form a segment, and that is reported with 1 just like a null line.
  EXPECT_EQ(ConvertBCLineToOutline(one.line, list, 0), 1);
  EXPECT_EQ(ConvertBCLineToOutline(nullptr, list, 0), 1);
  DeleteOutLineList(list);
}

TEST(BCLines, OutlineToLine) {
  // A closed square of four segments over nodes 1..4.
  LineOwner square(MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  int node = 1;
  for (BCPoint *p = square.line->first; p; p = p->next) p->node = node++;
  Outline *list = CreateOutline();
  ASSERT_EQ(ConvertBCLineToOutline(square.line, list, 0), 0);
  LineOwner target(MakeLine({{9, 9, 9}}));
  ASSERT_EQ(ConvertOutlineToBCLine(list, target.line), 0);
  const BCLine *line = target.line;
  // The old point at (9, 9, 9) is replaced, not kept. Four segments give five points because the
  // start comes again at the end, and the repeated point carries number 1 again.
  EXPECT_EQ(line->count, 5);
  EXPECT_EQ(Numbers(line, false), (std::vector<int>{1, 2, 3, 4, 1}));
  EXPECT_EQ(Numbers(line, true), (std::vector<int>{1, 2, 3, 4, 1}));
  EXPECT_EQ(line->current, line->last);
  for (const BCPoint *p = line->first; p; p = p->next) {
    EXPECT_EQ(p->line, line);
    EXPECT_EQ(p->flag, 1);
  }
  EXPECT_FLOAT_EQ(line->last->pos[0], 0.0f);
  DeleteOutLineList(list);

  Outline *single = CreateOutline();
  // A fresh outline without segments is refused, and the target keeps the five points it already
  // had.
  EXPECT_EQ(ConvertOutlineToBCLine(single, target.line), 1);
  EXPECT_EQ(target.line->count, 5);
  DeleteOutLineList(single);
}

}  // namespace
