// Linking and freeing of profile segments, profiles and groups; the leak
// checker watches that every owned point, segment and trace is freed.
#include <gtest/gtest.h>

#include <vector>

#include "geometry3d.h"
#include "profile.h"
#include "qalloc.h"

namespace {

// Only x is set, since the tests tell points apart by x alone. The caller owns the allocation
// until a segment, profile or curve takes it over.
GeometryPoint *Point(float x) {
  GeometryPoint *p = QenNew<GeometryPoint>();
  p->x = x;
  return p;
}

// A segment owning its three points; tag goes into the start point's x.
Line_Arc *Segment(float tag) {
  // The three points are separate allocations, so no two segments share one and each can be
  // deleted alone. Segment(2) gets x values 2, 2.5 and 2.25 for start, end and centre.
  Line_Arc *s = QenNew<Line_Arc>();
  s->start = Point(tag);
  s->end = Point(tag + 0.5f);
  s->centre = Point(tag + 0.25f);
  return s;
}

// A profile owning points, two segments and a three-point trace.
Profile *FullProfile(int label) {
  Profile *p = QenNew<Profile>();
  p->start_label = label;
  p->start = Point(0);
  p->end = Point(1);
  // A null anchor starts the list; the next call then needs the last_seg this one has set.
  InsertLine_ArcInList(nullptr, Segment(0), &p->first_seg, &p->last_seg);
  InsertLine_ArcInList(p->last_seg, Segment(1), &p->first_seg, &p->last_seg);
  p->trace = QenNew<Curve>();
  for (int i = 0; i < 3; ++i) DefineDoubleListCurvePoints(p->trace, Point(float(i)), &p->trace->num_points);
  return p;
}

// Tags forwards, and checks that the backward walk and the ends agree.
std::vector<float> Tags(Line_Arc *first, Line_Arc *last) {
  // The backward walk inserts each tag at the front, so both vectors match only if the prev links
  // mirror the next links. A list with one broken direction fails here even when its forward order
  // looks right.
  std::vector<float> fwd, back;
  for (Line_Arc *s = first; s; s = s->next) fwd.push_back(s->start->x);
  for (Line_Arc *s = last; s; s = s->prev) back.insert(back.begin(), s->start->x);
  EXPECT_EQ(fwd, back);
  if (first) {
    EXPECT_EQ(first->prev, nullptr);
  }
  if (last) {
    EXPECT_EQ(last->next, nullptr);
  }
  return fwd;
}

std::vector<int> Labels(Profile *first, Profile *last) {
  std::vector<int> fwd, back;
  for (Profile *p = first; p; p = p->next) fwd.push_back(p->start_label);
  for (Profile *p = last; p; p = p->prev) back.insert(back.begin(), p->start_label);
  EXPECT_EQ(fwd, back);
  return fwd;
}

TEST(ProfileLists, SegmentInsertionAfterAndBefore) {
  Line_Arc *first = nullptr, *last = nullptr;
  Line_Arc *a = Segment(1);
  InsertLine_ArcInList(nullptr, a, &first, &last);
  EXPECT_EQ(first, a);
  EXPECT_EQ(last, a);
  Line_Arc *c = Segment(3);
  // The anchor is the tail here, so last has to move to c. The next call uses the same anchor with
  // c behind it, so last must stay: 1, 3 becomes 1, 2, 3.
  InsertLine_ArcInList(a, c, &first, &last);  // append
  InsertLine_ArcInList(a, Segment(2), &first, &last);  // middle
  InsertLine_ArcInListBef(a, Segment(0), &first, &last);  // new head
  InsertLine_ArcInListBef(c, Segment(2.5f), &first, &last);  // before the tail
  EXPECT_EQ(Tags(first, last), (std::vector<float>{0, 1, 2, 2.5f, 3}));
  // Already in place: nothing changes.
  InsertLine_ArcInList(a, a->next, &first, &last);
  // The segment is already the anchor's neighbour, so relinking it blindly would take its new
  // neighbour from the anchor and point it at itself.
  InsertLine_ArcInListBef(c, c->prev, &first, &last);
  EXPECT_EQ(Tags(first, last), (std::vector<float>{0, 1, 2, 2.5f, 3}));
  DeleteListOfLine_Arc(&first, &last);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);
}

TEST(ProfileLists, InsertBeforeWithoutAnchorStartsTheList) {
  Line_Arc *first = nullptr, *last = nullptr;
  Line_Arc *a = Segment(7);
  InsertLine_ArcInListBef(nullptr, a, &first, &last);
  EXPECT_EQ(first, a);
  EXPECT_EQ(last, a);
  DeleteListOfLine_Arc(&first, &last);
}

TEST(ProfileLists, DeletingSegmentsMovesTheEnds) {
  Line_Arc *first = nullptr, *last = nullptr;
  // The anchor is last as it stood before the call, null on the first pass, so the same line both
  // starts the list and appends.
  for (int i = 0; i < 5; ++i) InsertLine_ArcInList(last, Segment(float(i)), &first, &last);
  // Head, tail and a middle segment go in turn: 0 to 4 shrinks to 1 to 4, then 1 to 3, then 1 and
  // 3.
  DeleteLine_ArcInList(first, &first, &last);
  DeleteLine_ArcInList(last, &first, &last);
  DeleteLine_ArcInList(first->next, &first, &last);
  EXPECT_EQ(Tags(first, last), (std::vector<float>{1, 3}));
  DeleteLine_ArcInList(first, &first, &last);
  // The previous call moved first on to segment 3, now head and tail at once, so both ends must
  // become null.
  DeleteLine_ArcInList(first, &first, &last);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);
  // An empty list and null arguments are no-ops.
  DeleteListOfLine_Arc(&first, &last);
  DeleteLine_ArcInList(nullptr, &first, &last);
}

TEST(ProfileLists, ClearFreesThePointsAndKeepsTheSegment) {
  Line_Arc *s = Segment(1);
  s->radius = 2.0f;
  ClearALine_Arc(s);
  EXPECT_EQ(s->start, nullptr);
  EXPECT_EQ(s->end, nullptr);
  EXPECT_EQ(s->centre, nullptr);
  EXPECT_EQ(s->radius, 2.0f);
  ClearALine_Arc(s);  // twice is harmless
  // This releases the segment alone, so its points must already have been freed by the clearing
  // above or they would leak.
  std::free(s);
}

TEST(ProfileLists, ProfilesInsertAndDeleteWithEverythingTheyOwn) {
  Profile *first = nullptr, *last = nullptr;
  DeleteListOfProfiles(&first, &last);  // empty
  Profile *one = FullProfile(1);
  InsertProfileInList(nullptr, one, &first, &last);
  // A lone profile is both head and tail, so its deletion has to reset both ends.
  DeleteProfileInList(one, &first, &last);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);

  for (int i = 1; i <= 4; ++i) InsertProfileInList(last, FullProfile(i), &first, &last);
  InsertProfileInList(first, FullProfile(9), &first, &last);
  EXPECT_EQ(Labels(first, last), (std::vector<int>{1, 9, 2, 3, 4}));
  // This removes 9, the profile inserted behind the head, and the next call removes the tail 4.
  DeleteProfileInList(first->next, &first, &last);
  DeleteProfileInList(last, &first, &last);
  EXPECT_EQ(Labels(first, last), (std::vector<int>{1, 2, 3}));
  // A profile without segments, points or trace deletes as well.
  InsertProfileInList(last, QenNew<Profile>(), &first, &last);
  DeleteListOfProfiles(&first, &last);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);
}

TEST(ProfileLists, GroupChainLosesItsProfilesButKeepsItsNodes) {
  // The nodes live on the stack, so the deletion must empty them without freeing them. The zero
  // initialisation gives the null ends and the null next that closes the chain.
  GroupOfProfiles groups[3] = {};
  groups[0].next = &groups[1];
  groups[1].next = &groups[2];
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 3; ++i)
      InsertProfileInList(groups[g].last, FullProfile(i), &groups[g].first, &groups[g].last);
  DeleteGroupOfProfiles(&groups[0]);  // the third group is empty
  for (const GroupOfProfiles &g : groups) {
    EXPECT_EQ(g.first, nullptr);
    EXPECT_EQ(g.last, nullptr);
  }
  EXPECT_EQ(groups[0].next, &groups[1]);
  DeleteGroupOfProfiles(nullptr);
}

}  // namespace
