// Section planes of the part's boundary nodes: frames, end points and
// binder traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <set>
#include <vector>

#include "../bc/dieface_helpers.h"
#include "../bc/line_helpers.h"
#include "../bc/plane_cut_check.h"
#include "../bc/trace_compare.h"
#include "PmxRecord.h"
#include "bc.h"
#include "binder_projection.h"
#include "boundary_curve.h"
#include "dieface_lines.h"
#include "geometry3d.h"
#include "meshgen_lib.h"
#include "model.h"
#include "nastran.h"
#include "profile.h"
#include "profile_nodes.h"
#include "qalloc.h"
#include "section_internal.h"
#include "trace.h"

namespace {

// The profiles of a prepared run, freed with it.
struct Sections : DieFaceRun {
  Profile *first = nullptr, *last = nullptr;
  int rc = -1;
  Sections(Model *p, Model *b = nullptr) : DieFaceRun(p, b) {
    ProcessMinDesignParms(part);
    part->pmx->params_processed = 1;
  }
  int Run() { return rc = DefineProfilePlanes(part, binder, &first, &last); }
  ~Sections() { DeleteListOfProfiles(&first, &last); }
  std::vector<Profile *> All() const {
    std::vector<Profile *> v;
    for (Profile *p = first; p; p = p->next) v.push_back(p);
    return v;
  }
};

// Node ids of the edges with loop id 2.
std::set<int> OuterNodes(const Model *m) {
  std::set<int> ids;
  for (int i = 0; i < m->num_edges; ++i)
    if (m->edges[i]->loop == 2) ids.insert({m->edges[i]->low, m->edges[i]->high});
  return ids;
}

std::set<int> MarkedNodes(const Model *m) {
  std::set<int> ids;
  for (int i = 0; i < m->num_nodes; ++i)
    if (m->nodes[i]->profile_mark == 2) ids.insert(i + 1);
  return ids;
}

float TopDistance(const GeometryPoint *a, const GeometryPoint *b) { return std::hypot(a->x - b->x, a->y - b->y); }

// Distance in top view from the point to the closed polyline of the outer
// loop of the model.
float DistanceToOuterLoop(Model *m, float x, float y) {
  Curve *loop = QenNew<Curve>();
  GetOutsideEdgeLine(m, loop);
  float best = 1e30f;
  for (const GeometryPoint *a = loop->first; a; a = a->next) {
    const GeometryPoint *b = a->next ? a->next : loop->first;
    const float dx = b->x - a->x, dy = b->y - a->y, len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((x - a->x) * dx + (y - a->y) * dy) / len2 : 0;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    best = std::fmin(best, std::hypot(x - a->x - t * dx, y - a->y - t * dy));
  }
  DeleteACurve(&loop);
  return best;
}

int LinePoints(const Model *m) {
  int n = 0;
  if (m->line_state)
    for (const BCLine *l = m->line_state->first; l; l = l->next) n += 1 + l->count;
  return n;
}

TEST(SectionPlanes, PatchWithoutBinder) {
  // Flat: H = 1; rising by 1 per cell in x: H is the height range 2.
  const struct {
    float tilt_x, length;
  } cases[] = {{0.0f, 10.0f}, {1.0f, 20.0f}};
  for (const auto &c : cases) {
    GridShape s;
    s.z = 2.0f;
    s.tilt_x = c.tilt_x;
    Sections run(BuildGrid(2, 2, 1.0f, s));
    ASSERT_EQ(run.Run(), 0);
    const std::vector<Profile *> all = run.All();
    ASSERT_FALSE(all.empty());
    std::set<int> labels;
    for (const Profile *p : all) {
      labels.insert(p->start_label);
      ASSERT_NE(p->end, nullptr);
      EXPECT_NEAR(TopDistance(p->start, p->end), c.length, 1e-4) << p->start_label;
      EXPECT_EQ(p->end->z, 0.0f);
      EXPECT_EQ(p->start->z, 2.0f + c.tilt_x * p->start->x);
      ASSERT_NE(p->trace, nullptr);
      ASSERT_EQ(p->trace->num_points, 2);
      EXPECT_EQ(p->trace->first->z, 0.0f);
      EXPECT_EQ(p->trace->first->x, p->start->x);
      EXPECT_EQ(p->trace->last->x, p->end->x);
      // The section leaves the part outward, horizontally, in its own plane.
      const float out[2] = {p->start->x - 1.0f, p->start->y - 1.0f};
      EXPECT_GT(p->axis[0] * out[0] + p->axis[1] * out[1], 0.0f);
      EXPECT_NEAR(p->axis[2], 0.0f, 1e-6);
      EXPECT_NEAR(p->normal[0] * p->axis[0] + p->normal[1] * p->axis[1], 0.0f, 1e-6);
      EXPECT_EQ(p->vertical[2], 1.0f);
      // On a straight stretch the section runs along the edge's outward normal.
      if (p->start_label == 2) {
        EXPECT_NEAR(p->direction[1], -1.0f, 1e-5);
        EXPECT_NEAR(p->axis[1], -1.0f, 1e-5);
      }
    }
    const std::set<int> boundary = {1, 2, 3, 4, 6, 7, 8, 9};
    EXPECT_EQ(labels, boundary);
    EXPECT_EQ(MarkedNodes(run.part), boundary);
  }
}

// A part of three separate triangles, the largest last: sections start on
// its nodes alone, which the node account counts as the boundary, each
// corner with its fan of sections.
TEST(SectionPlanes, SeveralSmallLoopsGiveTheLongestOne) {
  Sections run(BuildModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {3.9f, 0, 0}, {3, 0.9f, 0},
                           {6, 0, 0}, {7.2f, 0, 0}, {6, 1.2f, 0}},
                          {{2, {1, 2, 3}}, {2, {4, 5, 6}}, {2, {7, 8, 9}}}, {11, 12, 13, 21, 22, 23, 31, 32, 33}));
  ASSERT_EQ(run.Run(), 0);
  std::set<int> labels;
  for (const Profile *p : run.All()) labels.insert(p->start_label);
  EXPECT_EQ(labels, (std::set<int>{31, 32, 33}));
  EXPECT_GT(run.All().size(), labels.size());
  GroupOfProfiles group{};
  group.first = run.first;
  group.last = run.last;
  NodeAccount account;
  AccountBoundaryNodes(run.part, &group, {}, &account);
  EXPECT_EQ(account.boundary_nodes, 3);
  EXPECT_EQ(account.without, 0);
}

TEST(SectionPlanes, PlateAboveLargerBinder) {
  GridShape ps, bs;
  ps.z = 2.0f;
  ps.x0 = ps.y0 = 1.0f;
  bs.z = 0.5f;
  Sections run(BuildGrid(2, 2, 1.0f, ps), BuildGrid(4, 4, 1.0f, bs));
  const int lines_before = LinePoints(run.binder);
  ASSERT_EQ(run.Run(), 0);
  const std::vector<Profile *> all = run.All();
  std::set<int> labels;
  for (const Profile *p : all) {
    labels.insert(p->start_label);
    ASSERT_NE(p->end, nullptr);
    EXPECT_LT(DistanceToOuterLoop(run.binder, p->end->x, p->end->y), 1e-4) << p->start_label;
    // The end lies on the ray along the point's own normal.
    const float ex = p->end->x - p->start->x, ey = p->end->y - p->start->y;
    EXPECT_NEAR(ex * p->start->v - ey * p->start->u, 0.0f, 1e-4);
    EXPECT_GT(ex * p->start->u + ey * p->start->v, 0.0f);
    ASSERT_NE(p->trace, nullptr);
    EXPECT_GE(p->trace->num_points, 2);
    for (const GeometryPoint *q = p->trace->first; q; q = q->next) EXPECT_NEAR(q->z, 0.5f, 1e-5);
  }
  EXPECT_EQ(labels, (std::set<int>{1, 2, 3, 4, 6, 7, 8, 9}));
  EXPECT_LE(LinePoints(run.binder), lines_before);
}

TEST(SectionPlanes, MissingTheBinderLeavesAnEmptySection) {
  GridShape ps, bs;
  ps.z = 2.0f;
  bs.x0 = 5.0f;  // beside the part: no ray reaches its outline ahead
  Sections run(BuildGrid(1, 1, 1.0f, ps), BuildGrid(1, 1, 1.0f, bs));
  ASSERT_EQ(run.Run(), 0);
  int empty = 0;
  for (const Profile *p : run.All()) {
    ASSERT_NE(p->trace, nullptr);
    if (p->trace->num_points > 0) continue;
    ++empty;
    EXPECT_EQ(p->end->x, p->start->x);
    EXPECT_EQ(p->end->y, p->start->y);
    EXPECT_EQ(p->end->z, p->start->z);
  }
  EXPECT_GT(empty, 0);
}

TEST(SectionPlanes, BinderWithoutOuterLoopFails) {
  GridShape ps;
  ps.z = 2.0f;
  Sections run(BuildGrid(2, 2, 1.0f, ps), BuildGrid(4, 4, 1.0f));
  for (int i = 0; i < run.binder->num_edges; ++i) run.binder->edges[i]->loop = 0;
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(run.first, nullptr);
}

TEST(SectionPlanes, BoundaryCurveWithOutwardNormals) {
  GridShape s;
  s.z = 1.0f;
  DieFaceRun run(BuildGrid(3, 2, 1.0f, s));
  ProcessMinDesignParms(run.part);
  Curve *boundary = nullptr, *aux_first = nullptr, *aux_last = nullptr;
  ASSERT_EQ(MeshForCapmx2(run.part, &boundary, &aux_first, &aux_last), 0);
  EXPECT_EQ(run.rc()->num_nodes, run.part->num_nodes);
  EXPECT_EQ(run.rc()->num_elems, run.part->num_elems);
  EXPECT_EQ(boundary->next, nullptr);
  EXPECT_NE(boundary->last->id, boundary->first->id);  // the closing repeat is gone
  int aux = 0;
  for (Curve *c = aux_first; c; c = c->next) ++aux;
  EXPECT_EQ(aux, 3);
  for (const GeometryPoint *p = boundary->first; p; p = p->next) {
    // (u, v) reaches the last auxiliary curve and points away from the part.
    EXPECT_GT(p->u * (p->x - 1.5f) + p->v * (p->y - 1.0f), 0.0f) << p->id;
    const float len = std::hypot(p->u, p->v);
    EXPECT_GT(len, 1.0f);
  }
  boundary->next = boundary->prev = nullptr;
  DeleteACurve(&boundary);
  DeleteListOfCurves(&aux_first, &aux_last);

  Model *bare = BuildModel({}, {});
  EXPECT_EQ(MeshForCapmx2(bare, &boundary, &aux_first, &aux_last), 6);
  EXPECT_EQ(boundary, nullptr);
  Profile *first = nullptr, *last = nullptr;
  EXPECT_EQ(DefineProfilePlanes(bare, nullptr, &first, &last), 1);
  DestroyModel(bare);
}

// Every profile's binder trace is the trace over every binder edge of its
// section line, point for point; through the index the line gives the
// same pieces in the same elements.
void ExpectTracesOfTheFullScan(Sections &run) {
  TraceIndexOwner index(BCCreateTraceIndex(run.binder, 0));
  ASSERT_NE(index.index, nullptr);
  int traced = 0;
  for (const Profile *p : run.All()) {
    ASSERT_NE(p->trace, nullptr);
    if (p->trace->num_points == 0) continue;
    ++traced;
    const std::string where = "profile " + std::to_string(p->start_label);
    LineOwner l(MakeLine({{p->start->x, p->start->y, p->start->z}, {p->end->x, p->end->y, p->end->z}}));
    ChainOwner full(DistanceTrace(l.line, run.binder, 0, 0));
    Curve *reference = GetLineOnBinder(full.head, run.binder);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->num_points, p->trace->num_points) << where;
    const GeometryPoint *a = reference->first, *b = p->trace->first;
    for (; a && b; a = a->next, b = b->next) {
      EXPECT_EQ(std::memcmp(&a->x, &b->x, sizeof a->x), 0) << where;
      EXPECT_EQ(std::memcmp(&a->y, &b->y, sizeof a->y), 0) << where;
      EXPECT_EQ(std::memcmp(&a->z, &b->z, sizeof a->z), 0) << where;
    }
    DeleteACurve(&reference);
    ChainOwner fast(DistanceTraceWithIndex(l.line, run.binder, 0, 0, index.index));
    ExpectSameChain(full.head, fast.head, where);
  }
  EXPECT_EQ(traced, static_cast<int>(run.All().size()));
}

TEST(SectionPlanes, TracesAreThoseOverEveryBinderEdge) {
  {
    SCOPED_TRACE("example");
    Sections run(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_punch_pfg.nas", nullptr),
                 LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr));
    ASSERT_EQ(run.Run(), 0);
    ExpectTracesOfTheFullScan(run);
  }
  // The benchmark's middle pan: 304 boundary nodes over 3120 binder quads.
  meshgen::Options o;
  for (int *n : {&o.nx, &o.ny, &o.nz, &o.nfillet, &o.ncorner, &o.nring, &o.binderN}) *n *= 2;
  TempDir dir;
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  ASSERT_TRUE(meshgen::WriteNas(dir.Path("part.nas"), h, meshgen::BuildPart(o)));
  ASSERT_TRUE(meshgen::WriteNas(dir.Path("binder.nas"), h, meshgen::BuildBinder(o)));
  SCOPED_TRACE("pan");
  Sections run(LoadNASFile(dir.Path("part.nas").c_str(), nullptr), LoadNASFile(dir.Path("binder.nas").c_str(), nullptr));
  ASSERT_EQ(run.binder->num_elems, 3120);
  ASSERT_EQ(run.Run(), 0);
  ASSERT_EQ(run.All().size(), 304u);
  ExpectTracesOfTheFullScan(run);
}

// Over a binder whose edge turns up into a skirt 3 wide at 87 degrees,
// 57 high, the section line climbs nearly straight up to the edge: cut at
// the start's height, each trace still runs in its section's plane, from
// the start out to the binder's edge.
TEST(SectionPlanes, TracesUpASteepSkirtStayInTheirSections) {
  meshgen::Options o;
  o.nx = 18, o.ny = 10, o.nz = 8, o.ncorner = 6, o.nring = 2, o.nfillet = 2, o.binderN = 15;
  o.margin = 1.0, o.binderSkirt = 3.0, o.binderSkirtAngle = 87.0;
  TempDir dir;
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  meshgen::Mesh binder = meshgen::BuildBinder(o);
  meshgen::ShapeBinder(o, &binder);
  ASSERT_TRUE(meshgen::WriteNas(dir.Path("part.nas"), h, meshgen::BuildPart(o)));
  ASSERT_TRUE(meshgen::WriteNas(dir.Path("binder.nas"), h, binder));
  Sections run(LoadNASFile(dir.Path("part.nas").c_str(), nullptr), LoadNASFile(dir.Path("binder.nas").c_str(), nullptr));
  ASSERT_EQ(run.Run(), 0);
  ASSERT_EQ(run.All().size(), 80u);
  for (const Profile *p : run.All()) {
    SCOPED_TRACE(p->start_label);
    ASSERT_NE(p->trace, nullptr);
    ASSERT_GE(p->trace->num_points, 2);
    EXPECT_GT(p->end->z - p->start->z, 50.0f);
    const double ux = p->end->x - p->start->x, uy = p->end->y - p->start->y, run_xy = std::hypot(ux, uy);
    for (const GeometryPoint *q = p->trace->first; q; q = q->next)
      EXPECT_NEAR(((q->x - p->start->x) * uy - (q->y - p->start->y) * ux) / run_xy, 0.0, 1e-4);
    EXPECT_LT(TopDistance(p->trace->last, p->end), 1e-3f);
    EXPECT_NEAR(p->trace->last->z, p->end->z, 1e-2);
  }
}

// Each trace against the binder cut by its section's plane independently,
// in the plane: its chords lie on the cut and cover it from the start to
// the end on the binder's outline, down a face that turns straight down as
// along the flat.
void ExpectTracesOnTheBinder(Sections &run, double tolerance) {
  const auto triangles = SurfaceTriangles(run.binder);
  for (const Profile *p : run.All()) {
    SCOPED_TRACE("profile " + std::to_string(p->start_label));
    ASSERT_NE(p->trace, nullptr);
    ASSERT_GE(p->trace->num_points, 2);
    const PlaneCut cut(triangles, p->start->x, p->start->y, p->end->x, p->end->y);
    if (cut.flat_in_plane) continue;
    std::vector<std::array<double, 6>> chords;
    for (const GeometryPoint *q = p->trace->first; q->next; q = q->next)
      chords.push_back({q->x, q->y, q->z, q->next->x, q->next->y, q->next->z});
    std::string where;
    EXPECT_EQ(OffTheCut(cut, chords, tolerance, &where), 0) << where;
  }
}

Sections *GeneratedRun(const meshgen::Options &o, TempDir *dir) {
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
  meshgen::BendToBinder(o, &part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  EXPECT_TRUE(meshgen::WriteNas(dir->Path("part.nas"), h, part));
  EXPECT_TRUE(meshgen::WriteNas(dir->Path("binder.nas"), h, binder));
  return new Sections(LoadNASFile(dir->Path("part.nas").c_str(), nullptr),
                      LoadNASFile(dir->Path("binder.nas").c_str(), nullptr));
}

TEST(SectionPlanes, TracesCrossEveryElementTheirPlaneCrosses) {
  struct Case {
    const char *name;
    void (*shape)(meshgen::Options *);
  } cases[] = {
      {"bead in quads at the rim's spacing",
       [](meshgen::Options *o) { o->beadHeight = 0.2, o->beadWidth = 0.5, o->beadDistance = 1.5, o->binderSize = 0.3; }},
      {"bead in triangles",
       [](meshgen::Options *o) {
         o->beadHeight = 0.2, o->beadWidth = 0.5, o->beadDistance = 1.5, o->binderSize = 0.3;
         o->binderTriangles = true;
       }},
      {"cone in 2 in quads", [](meshgen::Options *o) { o->binderCone = -5.0, o->binderSize = 2.0; }},
      {"cone in 2 in triangles", [](meshgen::Options *o) { o->binderCone = -5.0, o->binderSize = 2.0, o->binderTriangles = true; }},
      {"warped quads", [](meshgen::Options *o) { o->binderWarp = 0.02, o->binderSize = 0.6; }},
      {"edge down at 60 degrees", [](meshgen::Options *o) { o->margin = 3.0, o->edgeDrop = 2.0, o->edgeAngle = 60.0, o->binderSize = 0.5; }},
      {"edge straight down", [](meshgen::Options *o) { o->margin = 3.0, o->edgeDrop = 2.0, o->binderSize = 0.5; }},
      {"edge straight down, its inner rows off the plate's columns",
       [](meshgen::Options *o) { o->margin = 3.0, o->edgeDrop = 2.0, o->binderSize = 0.5, o->edgeShift = 0.3; }},
      {"edge straight down in triangles, its inner rows off the plate's columns",
       [](meshgen::Options *o) {
         o->margin = 3.0, o->edgeDrop = 2.0, o->binderSize = 0.5, o->edgeShift = 0.3, o->binderTriangles = true;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    meshgen::Options o;
    o.nx = 24, o.ny = 16, o.nz = 6, o.ncorner = 8, o.nring = 2, o.nfillet = 2;
    c.shape(&o);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    TempDir dir;
    std::unique_ptr<Sections> run(GeneratedRun(o, &dir));
    ASSERT_EQ(run->Run(), 0);
    ExpectTracesOnTheBinder(*run, 2e-4);
  }
}

TEST(SectionPlanes, ExamplePartOverItsBinder) {
  Sections run(LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_punch_pfg.nas", nullptr),
               LoadNASFile(QEN_EXAMPLES "/pfgen/QEN_binder_pfg.nas", nullptr));
  ASSERT_NE(run.binder, nullptr);
  const float binder_z = run.binder->nodes[0]->coord[0][2];
  const int lines_before = LinePoints(run.binder);
  ASSERT_EQ(run.Run(), 0);
  std::multiset<int> starts;
  for (const Profile *p : run.All()) {
    starts.insert(p->start->id);
    EXPECT_LT(DistanceToOuterLoop(run.binder, p->end->x, p->end->y), 1e-3) << p->start_label;
    ASSERT_NE(p->trace, nullptr);
    EXPECT_GE(p->trace->num_points, 2) << p->start_label;
    for (const GeometryPoint *q = p->trace->first; q; q = q->next) EXPECT_NEAR(q->z, binder_z, 1e-4);
  }
  const std::set<int> outer = OuterNodes(run.part);
  EXPECT_EQ(std::set<int>(starts.begin(), starts.end()), outer);
  EXPECT_EQ(starts.size(), outer.size());  // one profile per node
  EXPECT_EQ(MarkedNodes(run.part), outer);
  EXPECT_LE(LinePoints(run.binder), lines_before);
}

// A three-point boundary curve r, p, n of node ids; p carries the normal d.
struct Boundary3 {
  Curve curve{};
  GeometryPoint pts[3]{};
  Boundary3(int r, int p, int n, float du, float dv) {
    const int ids[3] = {r, p, n};
    for (int i = 0; i < 3; ++i) {
      pts[i].id = ids[i];
      InsertPointInList(i ? &pts[i - 1] : nullptr, &pts[i], &curve.first, &curve.last);
    }
    pts[1].u = du;
    pts[1].v = dv;
  }
};

struct FrameCase {
  const char *name;
  float degrees;   // tilt of the strip about x
  float du, dv;    // the point's horizontal normal
  bool end_point;  // the next point carries the same node
  float direction[3], normal[3], axis[3];
};

TEST(SectionPlanes, ClassTableOnATiltedStrip) {
  const float c30 = std::cos(0.5235988f), s30 = 0.5f;
  const float c43 = std::cos(43 * 3.14159265f / 180), s43 = std::sin(43 * 3.14159265f / 180);
  const float c46 = std::cos(46 * 3.14159265f / 180), s46 = std::sin(46 * 3.14159265f / 180);
  const FrameCase cases[] = {
      // steep: the bisector down the slope
      {"steep", 60, 0, -1, false, {0, -0.5f, -0.8660254f}, {-1, 0, 0}, {0, -1, 0}},
      // moderate slope, normal along the bisector: still the bisector
      {"along", 30, 0, -1, false, {0, -c30, -s30}, {-1, 0, 0}, {0, -1, 0}},
      // normal across the bisector: the plane follows the bisector
      {"across", 30, 1, 0, false, {0, -c30, -s30}, {-1, 0, 0}, {0, -1, 0}},
      // either side of the steep limit 0.7 on the bisector's vertical part
      // (sin 43 = 0.682, sin 46 = 0.719): across, or steep with the plane
      // still built from the point's normal
      {"across, just below steep", 43, 1, 0, false, {0, -c43, -s43}, {-1, 0, 0}, {0, -1, 0}},
      {"steep, normal across", 46, 1, 0, false, {0, -c46, -s46}, {0, -1, 0}, {1, 0, 0}},
      // an end point keeps the normal lifted into the tangent plane
      {"end", 30, 1, 0, true, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}},
  };
  for (const FrameCase &c : cases) {
    GridShape s;
    s.tilt_y = std::tan(c.degrees * 3.14159265f / 180);
    PreparedModel strip(BuildGrid(2, 1, 1.0f, s));
    Boundary3 b(1, 2, c.end_point ? 2 : 3, c.du, c.dv);
    Profile profile{};
    SetSectionFrame(strip.model, &b.curve, &b.pts[1], &profile);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(profile.direction[k], c.direction[k], 1e-5) << c.name << k;
      EXPECT_NEAR(profile.normal[k], c.normal[k], 1e-5) << c.name << k;
      EXPECT_NEAR(profile.axis[k], c.axis[k], 1e-5) << c.name << k;
    }
  }
}

TEST(SectionPlanes, HorizontalNodeNormalKeepsNoDirection) {
  // A vertical wall in the x-z plane; node 3 sits mid-way up its left side.
  PreparedModel wall(BuildModel({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}},
                                {{1, {1, 2, 4, 3}}, {1, {3, 4, 6, 5}}}));
  ASSERT_NEAR(wall.model->nodes[2]->normal[0][2], 0.0f, 1e-7);
  Boundary3 b(1, 3, 5, -1, 0);
  Profile profile{};
  SetSectionFrame(wall.model, &b.curve, &b.pts[1], &profile);
  const float normal[3] = {0, 1, 0}, axis[3] = {-1, 0, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(profile.direction[k], 0.0f);
    EXPECT_NEAR(profile.normal[k], normal[k], 1e-6);
    EXPECT_NEAR(profile.axis[k], axis[k], 1e-6);
  }
}

TEST(SectionPlanes, EdgesAndTheirInPlaneNormals) {
  GridShape s;
  s.tilt_y = 1.0f;  // z = y
  PreparedModel strip(BuildGrid(2, 1, 1.0f, s));
  Model *m = strip.model;
  int element = -5;
  const int id = GetEdge_ElemBetween2Nodes2(m->mesh_status, 2, 1, &element, 0);
  ASSERT_GT(id, 0);
  const Edge *edge = m->edges[id - 1];
  EXPECT_TRUE((edge->low == 1 && edge->high == 2) || (edge->low == 2 && edge->high == 1));
  EXPECT_EQ(element, 1);
  // Interior edge 2-5: with a third node the element that holds it.
  EXPECT_GT(GetEdge_ElemBetween2Nodes2(m->mesh_status, 5, 2, &element, 3), 0);
  EXPECT_EQ(element, 2);
  EXPECT_GT(GetEdge_ElemBetween2Nodes2(m->mesh_status, 5, 2, &element, 1), 0);
  EXPECT_EQ(element, 1);
  EXPECT_EQ(GetEdge_ElemBetween2Nodes2(m->mesh_status, 1, 3, &element, 0), -1);
  EXPECT_EQ(element, 0);
  EXPECT_EQ(GetEdge_ElemBetween2Nodes2(nullptr, 1, 2, &element, 0), -1);

  float e[3] = {9, 9, 9}, t[3] = {9, 9, 9};
  EXPECT_EQ(GetEdgeDirections(m, 2, 1, e, t), id - 1);
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR(e[0], 0, 1e-6);  // up the slope, into the element
  EXPECT_NEAR(e[1], r, 1e-6);
  EXPECT_NEAR(e[2], r, 1e-6);
  EXPECT_NEAR(std::fabs(t[0]), 1, 1e-6);
  float e2[3] = {7, 7, 7}, t2[3] = {7, 7, 7};
  EXPECT_EQ(GetEdgeDirections(m, 1, 6, e2, t2), -1);
  EXPECT_EQ(e2[0], 7.0f);  // untouched
  EXPECT_EQ(GetNormalInPlaneAwayFromEdge(m, id - 1, 0, e, t), 1);
}

}  // namespace
