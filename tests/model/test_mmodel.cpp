/*
 * Builds small meshes and checks how models are grouped in an MModel, how a binder joins a part,
 * how windows are chained and how a model is prepared on opening. A group holds a main model, a
 * count and two member lists, and its models point back to it through mmodel. DestroyModel also
 * takes a model out of its group, and the last one to go frees the group, so the group must not be
 * read after that. Binder tests set up windows, records and states first, then group, because the
 * outcome depends on what the part already has.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "geometry3d.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"
#include "qalloc.h"

namespace {

// Copies the models out in list order so that a whole list can be compared at once. A null list
// gives an empty vector.
std::vector<Model *> Members(const ModelListMember *list) {
  std::vector<Model *> out;
  for (; list != nullptr; list = list->next) out.push_back(list->model);
  return out;
}

// Part and binder grouped as the run driver does it.
struct PartAndBinder {
  Model *part = BuildGrid(2, 2);
  Model *binder = BuildGrid(3, 3);
  MModel *mm = nullptr;
  // Kept apart from construction so that a test can first give the part a window or records. The
  // pair owns nothing: each test destroys both models itself.
  void Group() {
    mm = CreateMultipleModel(part, 0);
    mm->mode = QenNew<MModelMode>();
    // The mode record has to be in place before the binder is processed, since the processed mark
    // is written to its word[2].
    mm->mode->word[1] = 1;
    mm->binder_mode = 1;
    ProcessBinderInMModel(mm, binder);
  }
};

}  // namespace

TEST(MModel, CreateThenAddOneModel) {
  EXPECT_EQ(CreateMultipleModel(nullptr, 0), nullptr);
  Model *part = BuildGrid(1, 1);
  Model *binder = BuildGrid(1, 1);
  // Modes other than 0 and 1 are not shown to work; 2 is refused, and the part can still be
  // grouped afterwards.
  EXPECT_EQ(CreateMultipleModel(part, 2), nullptr);
  MModel *mm = CreateMultipleModel(part, 0);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->main, part);
  EXPECT_EQ(mm->count, 1);
  EXPECT_EQ(part->mmodel, mm);
  EXPECT_EQ(AddOneModel(binder, mm), mm);
  EXPECT_EQ(mm->main, part);
  EXPECT_EQ(mm->count, 2);
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{part, binder}));
  // The two lists have member records of their own for the same models, so one can change without
  // the other.
  EXPECT_EQ(Members(mm->list2), (std::vector<Model *>{part, binder}));
  EXPECT_EQ(mm->list1->count, 2);
  EXPECT_EQ(mm->gap, 0.0f);
  EXPECT_EQ(mm->add_mode, 0);
  // The group is not freed by hand here: it goes with the part, its last member.
  DestroyModel(binder);
  DestroyModel(part);
}

TEST(MModel, ModeOneTakesTheWholeChainFromItsFarEnd) {
  Model *a = BuildGrid(1, 1);
  Model *b = BuildGrid(1, 1);
  Model *c = BuildGrid(1, 1);
  a->next = b;
  b->prev = a;
  b->next = c;
  c->prev = b;
  // Entered in the middle of the chain a, b, c. Mode 1 runs along next to c, makes it the main
  // model, and then collects back through prev to a.
  MModel *mm = CreateMultipleModel(b, 1);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->main, c);
  EXPECT_EQ(mm->count, 3);
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{c, b, a}));
  EXPECT_EQ(Members(mm->list2), (std::vector<Model *>{c, b, a}));
  for (Model *m : {a, b, c}) EXPECT_EQ(m->mmodel, mm);
  DestroyModel(a);
  DestroyModel(c);
  // Removing a left c as the main model; removing c itself passes the role to b, the one member
  // left.
  EXPECT_EQ(mm->main, b);
  DestroyModel(b);
}

TEST(MModel, RemovingMembersKeepsTheFirstMemberAddress) {
  Model *part = BuildGrid(1, 1);
  Model *binder = BuildGrid(1, 1);
  Model *third = BuildGrid(1, 1);
  MModel *mm = CreateMultipleModel(part, 0);
  AddOneModel(binder, mm);
  AddOneModel(third, mm);
  // Remembers the first member records to show that removing the first model keeps their
  // addresses. The following members move up into them, so pointers held to the list head stay
  // valid.
  ModelListMember *first1 = mm->list1, *first2 = mm->list2;

  EXPECT_EQ(DeleteOneModel(part, mm), mm);  // main model leaves
  EXPECT_EQ(mm->main, binder);
  EXPECT_EQ(mm->count, 2);
  EXPECT_EQ(mm->list1, first1);
  EXPECT_EQ(mm->list2, first2);
  EXPECT_EQ(mm->list1->count, 2);
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{binder, third}));
  // The back link of the second record must follow the move, or a later removal would unlink
  // through a wrong neighbour.
  EXPECT_EQ(mm->list1->next->prev, mm->list1);

  DeleteOneModel(third, mm);  // last member of the list
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{binder}));
  EXPECT_EQ(mm->main, binder);
  DeleteOneModel(binder, mm);  // the only model
  EXPECT_EQ(mm->count, 0);
  EXPECT_EQ(mm->main, nullptr);
  // Once no model is left there is nothing to move up, so the heads become null.
  EXPECT_EQ(mm->list1, nullptr);
  EXPECT_EQ(mm->list2, nullptr);
  EXPECT_EQ(DeleteOneModel(nullptr, mm), nullptr);
  // The part has already left the group, and removing a model that is not a member stops the
  // program. The parentheses are escaped because the text is a regular expression.
  EXPECT_DEATH(DeleteOneModel(part, mm), "InList\\(mm->list1, model\\)");

  AddOneModel(part, mm);  // lists are remade
  EXPECT_EQ(mm->main, part);
  EXPECT_EQ(Members(mm->list2), (std::vector<Model *>{part}));
  // The group is deleted directly below, so the back links are cleared first. Otherwise destroying
  // the models would reach for a freed group.
  for (Model *m : {part, binder, third}) m->mmodel = nullptr;
  EXPECT_EQ(DeleteMModel(mm), 0);
  EXPECT_EQ(DeleteMModel(nullptr), 1);
  for (Model *m : {part, binder, third}) DestroyModel(m);
}

TEST(MModel, BinderJoinsAPartWithoutWindowUnopened) {
  PartAndBinder run;
  ModelRecord *rec = QenNew<ModelRecord>();
  rec->name = QenStrDup("layer");
  run.part->records = rec;
  // A value other than 0 or 1 shows below that the state was neither reset nor set by an opening.
  SetModelState(run.binder, STATE_OPENING, 2);
  run.Group();
  MModel *mm = run.mm;
  ASSERT_NE(run.binder->window, nullptr);
  // The binder does get a window, but as the part has none to clone, the window is not tied to the
  // binder.
  EXPECT_EQ(run.binder->window->model, nullptr);
  EXPECT_EQ(run.part->window, nullptr);
  EXPECT_EQ(run.binder->mmodel, mm);
  EXPECT_EQ(mm->count, 2);
  EXPECT_EQ(mm->main, run.part);
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{run.part, run.binder}));
  EXPECT_EQ(mm->opened, 1);
  EXPECT_EQ(mm->add_mode, 1);
  // Nothing opened: no state bits, no processed mark, no free-edge list.
  EXPECT_EQ(GetModelState(run.binder, STATE_OPENING), 2);
  EXPECT_EQ(GetModelState(run.binder, STATE_BINDER), 0);
  EXPECT_EQ(mm->mode->word[2], 0);
  EXPECT_EQ(run.binder->edge_list[1], nullptr);
  ASSERT_NE(run.binder->records, nullptr);
  // The record's name is a copy with its own storage, so each model can free its own.
  EXPECT_NE(run.binder->records->name, rec->name);
  EXPECT_STREQ(run.binder->records->name, "layer");
  // The flag is 1 while the part shares the group with another model, 0 once it is alone, and -1
  // for null.
  EXPECT_EQ(GetDeleteModelNumberFlg(run.part), 1);
  EXPECT_EQ(GetDeleteModelNumberFlg(nullptr), -1);
  DestroyModel(run.binder);
  EXPECT_EQ(GetDeleteModelNumberFlg(run.part), 0);
  DestroyModel(run.part);
}

TEST(MModel, BinderOfAPartWithWindowIsOpened) {
  PartAndBinder run;
  ModelWindow *chain = CreateModelWindow(nullptr, 0);
  // Side 1 places the new window after chain, which gives the part's window a prev link that the
  // clone must not take over.
  run.part->window = CreateModelWindow(chain, 1);
  run.part->window->model = run.part;
  // A marker value that can reach the binder's window only by copying.
  run.part->window->words[3] = 42;
  run.Group();
  ModelWindow *w = run.binder->window;
  EXPECT_EQ(w->model, run.binder);
  EXPECT_EQ(w->words[3], 42);
  EXPECT_EQ(w->prev, nullptr);  // the clone keeps its own links
  EXPECT_EQ(chain->next, run.part->window);
  EXPECT_EQ(GetModelState(run.binder, STATE_OPENING), 1);
  EXPECT_EQ(GetModelState(run.binder, STATE_BINDER), 1);
  EXPECT_EQ(run.mm->mode->word[2], 1);
  EXPECT_NE(run.binder->edge_list[1], nullptr);  // opened: free edges listed
  DestroyModel(run.part);
  // Destroying the part unlinks its window from the chain and leaves the neighbour alive, which is
  // why chain is freed by hand at the end.
  EXPECT_EQ(chain->next, nullptr);
  EXPECT_EQ(run.mm->main, run.binder);
  DestroyModel(run.binder);
  std::free(chain);
}

// The sanitizer build checks that each order frees everything.
TEST(MModel, DestroyOrders) {
  for (bool binder_first : {true, false}) {
    PartAndBinder run;
    run.Group();
    Model *first = binder_first ? run.binder : run.part;
    Model *second = binder_first ? run.part : run.binder;
    EXPECT_EQ(DestroyModel(first), 0);
    EXPECT_EQ(run.mm->count, 1);
    // Whichever model goes first, the survivor is the main model. These checks come before the
    // second destroy, which takes the group away.
    EXPECT_EQ(run.mm->main, second);
    EXPECT_EQ(Members(run.mm->list1), (std::vector<Model *>{second}));
    EXPECT_EQ(DestroyModel(second), 0);
  }
}

TEST(MModel, BinderPlacedBelowThePart) {
  Model *part = BuildGrid(1, 1);
  // The part's box is set by hand so that the shift comes out in round numbers.
  part->min[2] = 0.0f;
  part->max[2] = 10.0f;
  Model *binder = BuildModel({{0, 0, -5}, {1, 0, 5}, {1, 1, 0}}, {{ELEM_TRIA3, {1, 2, 3}}});
  binder->geometry = CreateGeometry_3D();
  Surface *s = QenNew<Surface>();
  Curve *c = QenNew<Curve>();
  for (float z : {-5.0f, 5.0f}) {
    GeometryPoint *p = QenNew<GeometryPoint>();
    p->z = z;
    DefineDoubleListCurvePoints(c, p, &c->num_points);
  }
  DefineDoubleListOfBoundaries(s, c, &s->num_bounds);
  // The surface's second curve list moves too and counts for the box.
  Curve *inner = QenNew<Curve>();
  GeometryPoint *low = QenNew<GeometryPoint>();
  low->z = -6.0f;
  DefineDoubleListCurvePoints(inner, low, &inner->num_points);
  // One curve makes up the whole second list, so it is head and tail at once.
  s->curve2_head = s->curve2_tail = inner;
  DefineDoubleListOfSurfaces(binder->geometry, s, &binder->geometry->num_surfaces);
  // The binder stands before the part in the model chain.
  binder->next = part;
  part->prev = binder;
  // Mode 0 groups the part alone. The binder is reachable just through the model chain, and that
  // is where the loading step has to find it.
  MModel *mm = CreateMultipleModel(part, 0);
  mm->gap = 1.0f;
  mm->mode = QenNew<MModelMode>();
  mm->mode->word[1] = 1;

  ProcessingLoadBinder(mm);  // load flag 0: found, but not moved
  EXPECT_EQ(mm->mode->word[2], 1);
  EXPECT_EQ(mm->shift, 0.0f);
  EXPECT_EQ(binder->nodes[0]->coord[0][2], -5.0f);
  // Cleared so that the mark checked after the next call must come from that call.
  mm->mode->word[2] = 0;
  binder->load_flag = 1;

  ProcessingLoadBinder(mm);  // box from the binder mesh, then the shift
  EXPECT_EQ(mm->mode->word[2], 1);
  // The binder's top goes below the part's bottom by the gap and a further 2: (0 - 5) - 1 - 2 =
  // -8.
  EXPECT_EQ(mm->shift, -8.0f);
  EXPECT_EQ(binder->nodes[0]->coord[0][2], -13.0f);
  EXPECT_EQ(binder->nodes[1]->coord[0][2], -3.0f);
  EXPECT_EQ(c->first->z, -13.0f);
  EXPECT_EQ(low->z, -14.0f);
  // The box follows the geometry as well as the mesh: the low point of the inner curve ends at -6
  // - 8 = -14, below the lowest node at -13.
  EXPECT_EQ(binder->min[2], -14.0f);
  EXPECT_EQ(binder->max[2], -3.0f);

  AdjustBinderZCoord(mm);  // again from the new box: (0 - -3) - 1 - 2
  // The formula gives 3 - 1 - 2 = 0 this time, so nothing moves and the earlier shift of -8
  // stands. Repeating the call therefore does not push the binder further down.
  EXPECT_EQ(mm->shift, -8.0f);
  DestroyGeometry_3D(binder);
  AdjustBinderZCoord(mm);  // no geometry: nothing
  EXPECT_EQ(mm->shift, -8.0f);
  EXPECT_EQ(binder->nodes[0]->coord[0][2], -13.0f);
  DestroyModel(part);
  DestroyModel(binder);
}

TEST(MModel, DisplayListAndModelChainOrder) {
  Model *m[4];
  for (Model *&x : m) x = BuildGrid(1, 1);
  MModel *mm = CreateMultipleModel(m[0], 0);
  AddOneModel(m[1], mm);
  // Flag 0 takes the model off the display list and flag 1 puts it on.
  UpdateDisplayModelList(m[0], 0, mm);
  EXPECT_EQ(Members(mm->list2), (std::vector<Model *>{m[1]}));
  UpdateDisplayModelList(m[1], 0, mm);
  EXPECT_EQ(mm->list2, nullptr);
  UpdateDisplayModelList(m[0], 1, mm);
  // Adding a model that is already shown must not list it twice.
  UpdateDisplayModelList(m[0], 1, mm);
  EXPECT_EQ(Members(mm->list2), (std::vector<Model *>{m[0]}));
  // Membership is untouched by what is displayed: the first list still has both models in their
  // order.
  EXPECT_EQ(Members(mm->list1), (std::vector<Model *>{m[0], m[1]}));

  for (int i = 0; i < 3; ++i) {
    m[i]->next = m[i + 1];
    m[i + 1]->prev = m[i];
  }
  // Swapping two neighbours rewrites six links, three in each direction. The outer models 0 and 3
  // have to be relinked too, so all six are checked.
  SortMultipleModels(m[1], m[2]);  // 0 2 1 3
  EXPECT_EQ(m[0]->next, m[2]);
  EXPECT_EQ(m[2]->next, m[1]);
  EXPECT_EQ(m[1]->next, m[3]);
  EXPECT_EQ(m[3]->prev, m[1]);
  EXPECT_EQ(m[1]->prev, m[2]);
  EXPECT_EQ(m[2]->prev, m[0]);
  for (Model *x : m) DestroyModel(x);
}

TEST(ModelWindow, ChainLinksAndDestroy) {
  ModelWindow *a = CreateModelWindow(nullptr, 0);
  ModelWindow *c = CreateModelWindow(a, 1);
  // Side 0 inserts before the anchor, here between a and c, so both old neighbours need new links.
  ModelWindow *b = CreateModelWindow(c, 0);  // before c
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prev, b);
  Model *m = BuildGrid(1, 1);
  EXPECT_EQ(DestroyModelWindow(nullptr), 1);
  // A model without a window gives the same 1 as a null model; 0 means that a window was
  // destroyed.
  EXPECT_EQ(DestroyModelWindow(m), 1);
  m->window = b;
  EXPECT_EQ(DestroyModelWindow(m), 0);
  EXPECT_EQ(m->window, nullptr);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  EXPECT_EQ(OpenPartWindow(m, a), 0);
  // These two windows belong to no model, so no DestroyModel call would free them.
  std::free(a);
  std::free(c);
  DestroyModel(m);
}

TEST(ModelWindow, DestroyingAMemberHandsTheWindowToTheNewSecondModel) {
  Model *m[3] = {BuildGrid(1, 1), BuildGrid(1, 1), BuildGrid(1, 1)};
  MModel *mm = CreateMultipleModel(m[0], 0);
  ASSERT_NE(mm, nullptr);
  ASSERT_EQ(AddOneModel(m[1], mm), mm);
  ASSERT_EQ(AddOneModel(m[2], mm), mm);
  for (Model *x : m) x->window = CreateModelWindow(nullptr, 0);
  DestroyModel(m[0]);
  EXPECT_EQ(mm->count, 2);
  EXPECT_EQ(m[1]->window->model, nullptr);
  // With m[0] gone the list is m[1], m[2]. The second model's window is tied to it, while m[1]'s
  // window keeps its null link.
  EXPECT_EQ(m[2]->window->model, m[2]);
  DestroyModel(m[2]);
  DestroyModel(m[1]);  // the last member takes the container with it
}

TEST(OpenModel, InterBoundaryListTwoQuads) {
  Model *m = BuildModel({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                        {{ELEM_QUAD4, {1, 2, 5, 4}}, {ELEM_QUAD4, {2, 3, 6, 5}}});
  // Two quads have eight sides and share the one between nodes 2 and 5, which leaves seven edges.
  // The other six belong to one element each and form the list.
  ASSERT_EQ(m->num_edges, 7);
  for (int pass = 0; pass < 2; ++pass) {  // a rebuild replaces the list
    InterBoundaryList(m);
    std::vector<int> ids;
    for (EdgeList *e = m->edge_list[1]; e; e = e->next) {
      ids.push_back(e->edge);
      // Edge ids start at 1 while the array starts at 0.
      EXPECT_EQ(m->edges[e->edge - 1]->num_elems, 1);
      if (e->next) {
        EXPECT_EQ(e->next->prev, e);
      }
    }
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  }
  DestroyModel(m);
}

TEST(OpenModel, StripedPreparationOrientsAndSorts) {
  // A 2 x 2 grid whose first and third elements are numbered clockwise, so
  // the element that the orientation starts from faces down.
  std::vector<std::array<float, 3>> xyz;
  // Nodes are numbered row by row from 1 to 9. The slight rise in z keeps the elements from being
  // flat while their normals stay nearly vertical.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) xyz.push_back({static_cast<float>(i), static_cast<float>(j), 0.1f * i * j});
  // The argument is the lower left node: 1 gives 1, 2, 5, 4, and the clockwise form gives 1, 4, 5,
  // 2.
  auto ccw = [](int a) { return FixtureElement{ELEM_QUAD4, {a, a + 1, a + 4, a + 3}}; };
  auto cw = [](int a) { return FixtureElement{ELEM_QUAD4, {a, a + 3, a + 4, a + 1}}; };
  Model *m = BuildModel(xyz, {cw(1), ccw(2), cw(4), ccw(5)});
  // Guards the setup: if the first element faced up already, the checks below would not show that
  // a downward start is turned over.
  ASSERT_LT(m->elements[0]->normal[2], 0.0f);
  SetModelState(m, STATE_OPENING, 3);

  OpenModelEventStriped(m);
  EXPECT_EQ(GetModelState(m, STATE_OPENING), 0);
  for (int e = 0; e < m->num_elems; ++e) EXPECT_GT(m->elements[e]->normal[2], 0.9f) << "element " << e + 1;
  // Node normals have to match the turned elements; values left from the mixed orientation would
  // point down or fall short at some nodes.
  for (int n = 0; n < m->num_nodes; ++n) EXPECT_GT(m->nodes[n]->normal[0][2], 0.9f) << "node " << n + 1;

  int loop_edges = 0;
  for (EdgeList *e = m->edge_list[1]; e; e = e->next) ++loop_edges;
  // The grid has 12 edges, of which the 4 inner ones are shared by two elements.
  EXPECT_EQ(loop_edges, 8);

  std::vector<int> chain;
  // Node ids start at 1, so 0 ends the chain. The size limit stops a looping chain at ten entries,
  // which the length check then rejects.
  for (int id = m->first_sorted; id != 0 && chain.size() <= 9; id = m->nodes[id - 1]->sorted_next)
    chain.push_back(id);
  ASSERT_EQ(chain.size(), 9u);
  EXPECT_EQ(chain.back(), m->last_sorted);
  auto key = [&](int id) {
    const float *c = m->nodes[id - 1]->coord[0];
    return std::make_tuple(c[0], c[1], c[2]);
  };
  // Nodes are ordered by x, then y, then z. The strict comparison also rules out a node appearing
  // twice.
  for (std::size_t i = 1; i < chain.size(); ++i) EXPECT_LT(key(chain[i - 1]), key(chain[i]));
  DestroyModel(m);
}

TEST(OpenModel, OpenModelEventSetsTheFlagBitsAndChecksTheMesh) {
  CheckedModel checked(BuildGrid(2, 2));
  ASSERT_EQ(checked.ms->check->count_width, 0);
  // 6 is binary 110, and its two low bits are 10, so the state becomes 2.
  OpenModelEvent(checked.model, 6);  // only the two low bits
  EXPECT_EQ(GetModelState(checked.model, STATE_OPENING), 2);
  // The full check ran: it sizes the counts and sets the tolerance.
  EXPECT_EQ(checked.ms->check->count_width, 1);
  EXPECT_GT(checked.ms->config->tolerance, 0.0f);

  Model *empty = CreateModel(nullptr, 0, 0, 0);
  OpenModelEventStriped(empty);  // nothing to prepare
  EXPECT_EQ(empty->edge_list[1], nullptr);
  DestroyModel(empty);
}

TEST(OpenModel, NodesWithoutElementsAreStillSorted) {
  CheckedModel cloud(BuildModel({{2, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {}));
  OpenModelEventStriped(cloud.model);
  // The x values are 2, 0 and 1, so the chain runs through nodes 2, 3 and 1.
  EXPECT_EQ(cloud.model->first_sorted, 2);
  EXPECT_EQ(cloud.model->nodes[1]->sorted_next, 3);
  EXPECT_EQ(cloud.model->nodes[2]->sorted_next, 1);
  EXPECT_EQ(cloud.model->last_sorted, 1);
  EXPECT_EQ(cloud.ms->check->count_width, 0);  // no check without elements
}
