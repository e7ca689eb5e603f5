// The section trace of a profile run on the example binder.
#include <gtest/gtest.h>

#include <cmath>

#include "bc.h"
#include "fixtures.h"
#include "line_points.h"
#include "model.h"
#include "nastran.h"
#include "outline.h"
#include "qalloc.h"
#include "trace.h"

namespace {

TEST(BinderTrace, SectionLineOverTheExampleBinder) {
  Model *part = PrepareForRun(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_punch_pfg.nas", nullptr));
  Model *binder = PrepareForRun(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr));
  ASSERT_NE(part, nullptr);
  ASSERT_NE(binder, nullptr);
  GroupForRun(part, binder);
  ASSERT_NE(binder->window, nullptr);
  const float height = binder->nodes[0]->coord[0][2];

  // From inside the binder's outline across the part's opening to its far side.
  const float x0 = binder->min[0] + 1.5f, y0 = binder->min[1] + 2.0f;
  const float x1 = binder->max[0] - 2.5f, y1 = binder->max[1] - 1.0f;
  BCLine *line = QenNew<BCLine>();
  BCPoint *first = AddLinePoint(line, x0, y0, height + 3.0f);
  BCPoint *last = AddLinePoint(line, x1, y1, height + 3.0f);
  EXPECT_EQ(BCInsertAutoPoints(binder, line, first, last, 0), first);
  ASSERT_NE(binder->line_state, nullptr);
  EXPECT_GT(binder->line_state->current->count, 2);
  EXPECT_EQ(line->count, 2);

  TraceElement *chain = DistanceTrace(line, binder, 0, 0);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->prev, nullptr);
  EXPECT_NEAR(chain->entry[0], x0, 1e-4);
  EXPECT_NEAR(chain->entry[1], y0, 1e-4);
  const TraceElement *end = chain;
  int pieces = 0;
  for (const TraceElement *x = chain; x; x = x->next, ++pieces) {
    EXPECT_NEAR(x->entry[2], height, 1e-5);
    EXPECT_NEAR(x->exit[2], height, 1e-5);
    EXPECT_GE(x->elem, 1);
    EXPECT_LE(x->elem, binder->num_elems);
    end = x;
  }
  EXPECT_GT(pieces, 10);
  EXPECT_NEAR(end->exit[0], x1, 1e-4);
  EXPECT_NEAR(end->exit[1], y1, 1e-4);
  FreeElementList(chain);
  BCDestroyLine(line);
  // The part has no window: the cut points collected on the binder do not
  // trace over it.
  EXPECT_EQ(DistanceTrace(binder->line_state->current, part, 0, 0), nullptr);
  DestroyPrepared(binder);
  DestroyPrepared(part);
}

}  // namespace
