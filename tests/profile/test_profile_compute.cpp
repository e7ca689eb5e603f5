// The profile stage on the bundled example: its part and binder solved as a
// run solves them, then section planes, positioning and the shape design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "PmxRecord.h"
#include "binder_projection.h"
#include "dieface_lines.h"
#include "fixtures.h"
#include "kmi_control.h"
#include "meshgen_lib.h"
#include "model.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "prepare_models.h"
#include "profile.h"
#include "profile_design.h"
#include "trace_tolerances.h"
#include "profile_quill.h"
#include "profile_stage.h"

namespace fs = std::filesystem;

namespace {

TEST(ComputeProfiles, GroupInEveryCase) {
  // No part: no profiles can be built, the group is still handed out.
  GroupOfProfiles *group = nullptr;
  float offset = 1.0f;
  EXPECT_EQ(ComputeProfiles(nullptr, nullptr, &group, &offset), 1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->first, nullptr);
  EXPECT_EQ(group->quality_code, 0);
  EXPECT_EQ(offset, 0.0f);
  DestroyGroupsOfProfiles(group);
}

#ifdef QEN_EXAMPLES

// Writes a run's three input files into the directory.
using Inputs = std::function<bool(const fs::path &)>;

bool ExampleInputs(const fs::path &dir) {
  for (const char *name : {"QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt"})
    fs::copy_file(fs::path(QEN_EXAMPLES) / "pfgen" / name, dir / name);
  return true;
}

// The generator's pan, meshed coarser than the example so that its solves
// stay quick: its options with that mesh.
meshgen::Options CoarsePan() {
  meshgen::Options o;
  o.nx = 18;
  o.ny = 10;
  o.nz = 5;
  o.ncorner = 6;
  o.nring = 2;
  o.nfillet = 2;
  o.binderN = 15;
  return o;
}

// Writes the pan's part and its shaped binder; its part goes to *part.
bool WritePanMeshes(const fs::path &dir, const meshgen::Options &o, meshgen::Mesh *part) {
  meshgen::Mesh binder = meshgen::BuildBinder(o);
  *part = meshgen::BuildPart(o);
  meshgen::BendToBinder(o, part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  return meshgen::WriteNas((dir / "QEN_punch_pfg.nas").string(), h, *part) &&
         meshgen::WriteNas((dir / "QEN_binder_pfg.nas").string(), h, binder);
}

// The coarse pan of the given depth with the generator's configuration;
// with a binder radius, rim and binder on that cylinder.
Inputs PanInputs(double depth, double binder_radius = 0.0) {
  return [depth, binder_radius](const fs::path &dir) {
    meshgen::Options o = CoarsePan();
    o.depth = depth;
    o.binderRadius = binder_radius;
    meshgen::Mesh part;
    return WritePanMeshes(dir, o, &part) &&
           meshgen::WriteConfig((dir / "QEN_config_pfg.txt").string(), o,
                                meshgen::CentreNode(part, meshgen::FaceHeight(o)));
  };
}

// The models after the binder solve and both part solves.
struct SolvedExample : TempDir {
  RunModels run{};
  bool ok = false;

  explicit SolvedExample(const Inputs &inputs = ExampleInputs) {
    if (!inputs(dir)) return;
    CaptureStdout([&] { InDirectory(dir.string(), [&] { ok = Solve(); }); });
  }
  ~SolvedExample() { DestroyRunModels(&run); }

  bool Solve() {
    File console = TextStream("");
    if (LoadRunModels(console.get(), "QEN_punch_pfg.nas", "QEN_binder_pfg.nas", &run) != 0 || !run.binder)
      return false;
    DesignParameters dp{};
    RunMaterial material{};
    std::string first_text, second_text, work_dir;
    int line1 = 0;
    if (ReadConfigParameters("QEN_config_pfg.txt", &dp, &material, &first_text, &second_text, &work_dir,
                             &line1) != 0)
      return false;
    dp.positioning = 1;
    Model *part = run.part;
    part->pmx = CreatePmxRecord();
    if (!part->pmx) return false;
    part->pmx->dp = dp;
    ProcessMinDesignParms(part);
    part->pmx->params_processed = 1;
    if (PrepareSolverInput(run.binder, material, work_dir, "qenLibPart-binder.kmi") != 0 ||
        PrepareSolverInput(part, material, work_dir, "qenLibPart.kmi") != 0 ||
        SolveLibraryModel(run.binder, first_text.c_str(), work_dir) != 0)
      return false;
    *KMILineValue(part->control, 5) = 1;
    const VellBCRequest request = {2, dp.vell_node, dp.vell_node, dp.vell_strain, dp.vell_strain};
    return VellBCOnModel(part, first_text.c_str(), work_dir, &request) == 0;
  }
};

int Count(const Profile *p) {
  int n = 0;
  for (; p; p = p->next) ++n;
  return n;
}

// A segment's length from its points: a straight's chord, an arc's radius
// times the angle its ends make at the centre.
double SegmentLength(const Line_Arc *s) {
  const GeometryPoint *a = s->start, *b = s->end, *c = s->centre;
  if (!c) return std::sqrt(std::pow(double(b->x) - a->x, 2) + std::pow(double(b->y) - a->y, 2) +
                           std::pow(double(b->z) - a->z, 2));
  const double u[3] = {double(a->x) - c->x, double(a->y) - c->y, double(a->z) - c->z};
  const double v[3] = {double(b->x) - c->x, double(b->y) - c->y, double(b->z) - c->z};
  const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return s->radius * std::atan2(sine, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// Every emitted chain that holds together (a shape whose blocks do not fit
// its depth gives arcs off their circles, which are never written) against
// the developed length its design gave it: the chain up to the final
// straight is the size less the draw bead. Returns the chains checked.
int ExpectDesignLengthsOfTheChains(const Profile *first, double drawbead, const char *what) {
  int checked = 0;
  for (const Profile *p = first; p; p = p->next) {
    if (!p->first_seg || !SoundProfile(p)) continue;
    double chain = 0.0;
    for (const Line_Arc *s = p->first_seg; s != p->last_seg; s = s->next) chain += SegmentLength(s);
    EXPECT_NEAR(p->size - drawbead, chain, 1e-4) << what << ", profile " << p->start_label;
    ++checked;
  }
  return checked;
}

// The solved models' section profiles with the part lowered onto the binder.
struct Sections {
  Profile *first = nullptr, *last = nullptr;
  bool ok = false;
  Sections(const Sections &) = delete;
  Sections &operator=(const Sections &) = delete;
  explicit Sections(SolvedExample *ex) {
    if (DefineProfilePlanes(ex->run.part, ex->run.binder, &first, &last) != 0) return;
    float offset = 0.0f;
    PositionBinderPart(ex->run.part, ex->run.binder, &offset);
    UpdateProfile(first, last, offset);
    ok = true;
  }
  ~Sections() { DeleteListOfProfiles(&first, &last); }
};

// One landing pass at the height the design starts from (the lowest part
// point R1 above its trace), every two-radius landing, within the wall limit
// or steeper, emitted into its profile as the design emits a designed one.
// The landings, or -1.
int LandAndEmit(Model *part, Sections *sec, float drawbead) {
  for (Profile *p = sec->first; p; p = p->next) {
    DeleteListOfLine_Arc(&p->first_seg, &p->last_seg);
    p->segment_count = p->arc_count = 0;
  }
  const DesignParameters dp = part->pmx->dp;
  ProfileDesign *head = nullptr, *tail = nullptr;
  if (CreateDesignRecords(part, sec->first, &dp, &head, &tail) < 0) {
    DeleteDesignRecords(&head, &tail);
    return -1;
  }
  float low = 0.0f;
  bool any = false;
  for (const ProfileDesign *d = head; d; d = d->next) {
    if (!d->trace || !d->trace->next) continue;
    low = any ? std::min(low, d->part_point[2] - d->trace->z) : d->part_point[2] - d->trace->z;
    any = true;
  }
  float offset = 0.0f;
  if (any && low < dp.radius1) PartOffset(part, sec->first, sec->last, head, dp.radius1 - low, &offset);
  for (ProfileDesign *d = head; d; d = d->next) d->shape.drawbead = drawbead;
  int solved = 0, failed = 0, within = 0;
  Calculate_2_radii(head, sec->first, &solved, &failed, &within);
  Profile *p = sec->first;
  for (ProfileDesign *d = head; d && p; d = d->next, p = p->next) {
    if (d->shape.type != 2 || (d->shape.state != 1 && d->shape.state != 2)) continue;
    ProfileShape copy = d->shape;
    copy.horizontal = L2_1(&copy) - copy.available - copy.drawbead;
    if (OutputLineArcData_1(p, &copy, d) != 0) solved = -1;
  }
  DeleteDesignRecords(&head, &tail);
  return solved;
}

// The chains whose landing arc turns down onto the binder: its centre lies
// below the landing.
int LandingArcsTurningDown(const Profile *first) {
  int n = 0;
  for (const Profile *p = first; p; p = p->next) {
    const Line_Arc *arc = p->last_seg ? p->last_seg->prev : nullptr;
    if (arc && arc->centre && arc->centre->z < arc->end->z) ++n;
  }
  return n;
}

// Every two-radius landing of the pans, within the wall limit or steeper
// (the design lands these pans steeper and emits none of them), with the
// draw bead and without it (as a second attempt lands). On a binder that
// falls away from the part, z = -x^2/80 near the rim, the nose-up walls
// land shallower than the binder falls, and their landing arcs turn down
// through a negative angle; at the height the design starts from, they land
// without the draw bead only.
TEST(DesignProfileGroup, DevelopedLengthOfPansIsTheirChain) {
  const struct {
    double depth, binder_radius;
    bool with_bead;
  } pans[] = {{2.0, 0.0, true}, {4.0, 0.0, true}, {2.0, -40.0, false}};
  for (const auto &pan_case : pans) {
    SCOPED_TRACE(testing::Message() << pan_case.depth << ", binder radius " << pan_case.binder_radius);
    SolvedExample pan(PanInputs(pan_case.depth, pan_case.binder_radius));
    ASSERT_TRUE(pan.ok);
    Sections sec(&pan);
    ASSERT_TRUE(sec.ok);
    std::vector<float> beads = {0.0f};
    if (pan_case.with_bead) beads.insert(beads.begin(), pan.run.part->pmx->dp.drawbead_distance);
    for (float drawbead : beads) {
      SCOPED_TRACE(drawbead);
      const int landed = LandAndEmit(pan.run.part, &sec, drawbead);
      EXPECT_GT(landed, 0);
      EXPECT_EQ(ExpectDesignLengthsOfTheChains(sec.first, drawbead, "pan"), landed);
      if (pan_case.binder_radius < 0.0) {
        EXPECT_GT(LandingArcsTurningDown(sec.first), 0);
      }
    }
  }
}

TEST(DesignProfileGroup, ExampleLandsItsProfilesOnTheBinder) {
  SolvedExample ex;
  ASSERT_TRUE(ex.ok);
  Model *part = ex.run.part;
  Profile *first = nullptr, *last = nullptr;
  ASSERT_EQ(DefineProfilePlanes(part, ex.run.binder, &first, &last), 0);
  float offset = 0.0f;
  PositionBinderPart(part, ex.run.binder, &offset);
  UpdateProfile(first, last, offset);
  const float offset_positioned = offset;
  const int node = first->start->id;
  const float z_positioned = part->nodes[node - 1]->coord[0][2];

  QuillReport r{};
  const int code = DesignProfileGroup(part, ex.run.binder, first, last, &offset, &r);
  int emitted = 0;
  for (const Profile *p = first; p; p = p->next) {
    if (!p->first_seg) continue;
    ++emitted;
    // Each chain starts at its profile's start point, raised with the part.
    EXPECT_NEAR(p->first_seg->start->x, p->start->x, 1e-4);
    EXPECT_NEAR(p->first_seg->start->z, p->start->z, 1e-4);
  }
  std::printf("example: %d profiles, solved %d, failed %d, within %d, emitted %d, accepted %d, raise %.4f, "
              "heights %.4f to %.4f, quality code %d\n",
              r.n, r.solved, r.failed, r.within, emitted, int(r.accepted), r.raise, r.height_min, r.height_max,
              code);
  EXPECT_EQ(r.n, Count(first));
  EXPECT_LE(r.solved + r.failed, r.n);
  EXPECT_LE(r.within, r.solved);
  EXPECT_GE(emitted, r.within);
  const double drawbead = r.accepted ? part->pmx->dp.drawbead_distance : 0.0;
  // Two-radius chains and, where the wall was too steep, shelf chains.
  EXPECT_EQ(ExpectDesignLengthsOfTheChains(first, drawbead, "example"), emitted);
  // What the design raised the part by, from the report, moved the offset
  // and the start node alike.
  const double pre = r.height_min < part->pmx->dp.radius1 ? part->pmx->dp.radius1 - r.height_min : 0.0;
  const double total = pre + r.raise - part->pmx->dp.radius1;
  EXPECT_NEAR(offset_positioned - offset, total, 1e-4);
  EXPECT_NEAR(part->nodes[node - 1]->coord[0][2] - z_positioned, total, 1e-4);
  DeleteListOfProfiles(&first, &last);
}

// The design values a designer tries first, each changed on its own from
// the generator's configuration (die radius R2 0.5, wall-angle limit 80,
// draw bead 1.5, largest shelf 2).
struct DesignValues {
  const char *what;
  float die_radius = 0.5f, limit = 80.0f, drawbead = 1.5f, shelf = 2.0f;
};

// A binder shape of the generator, with the pan over it, and whether its
// design with the generator's values refuses the draw-bead attempt; its
// margin beyond the rim and the skirt around its edge.
struct BinderCase {
  const char *name;
  double depth, radius, rx, ry, tilt;
  bool refused = false;
  double margin = 8.0, skirt = 0.0, skirt_angle = 0.0;
};

void PrintTo(const BinderCase &b, std::ostream *os) { *os << b.name; }

// The generator's coarse pan over the binder, with the design values in
// its configuration's lines 6 to 8.
Inputs PanOver(const BinderCase &b, const DesignValues &v) {
  return [b, v](const fs::path &dir) {
    meshgen::Options o = CoarsePan();
    o.depth = b.depth;
    o.binderRadius = b.radius;
    o.binderRx = b.rx;
    o.binderRy = b.ry;
    o.binderTilt = b.tilt;
    o.margin = b.margin;
    o.binderSkirt = b.skirt;
    o.binderSkirtAngle = b.skirt_angle;
    meshgen::Mesh part;
    if (!WritePanMeshes(dir, o, &part)) return false;
    std::FILE *f = std::fopen((dir / "QEN_config_pfg.txt").string().c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "1\npan\npan\n./\n0.031 0.22 1.6 78000 26000\n0.5 %g 1.0 1.0 0.0\n%d 2.0 %g 1.0 %g\n%g 0.01 0.5 1 0\n",
                 v.die_radius, meshgen::CentreNode(part, meshgen::FaceHeight(o)), v.limit, v.drawbead,
                 v.shelf);
    return std::fclose(f) == 0;
  };
}

// The length of a profile's binder trace from its first point to where it
// lies at horizontal distance x from the start, along the first chord that
// reaches it; -1 when none does.
double TraceLengthAt(const Profile *p, double x) {
  double at = 0.0, xp = 0.0;
  const GeometryPoint *prev = nullptr;
  for (const GeometryPoint *g = p->trace ? p->trace->first : nullptr; g; g = g->next) {
    const double xg = std::hypot(double(g->x) - p->start->x, double(g->y) - p->start->y);
    if (prev) {
      const double chord = std::sqrt(std::pow(double(g->x) - prev->x, 2) + std::pow(double(g->y) - prev->y, 2) +
                                     std::pow(double(g->z) - prev->z, 2));
      if (xp <= x && x <= xg) return at + (xg > xp ? chord * (x - xp) / (xg - xp) : 0.0);
      at += chord;
    }
    prev = g;
    xp = xg;
    if (g == p->trace->last) break;
  }
  return -1.0;
}

// Whether a final straight from the landing at horizontal distance x and
// height z along the chord from q lies on the trace: at 100 points along
// it, the height of the first segment from q on that lies under the point
// within the standoff of the straight's (none under it: over the binder's
// edge).
bool StraightOnTrace(const ProfileDesign *d, const SectionPoint *q, double x, double z) {
  const double gamma = q->slope, length = d->shape.final_straight;
  for (int k = 1; k <= 100; ++k) {
    const double h = x + length * k / 100.0 * std::cos(gamma), zs = z - length * k / 100.0 * std::sin(gamma);
    for (const SectionPoint *a = q; a->next; a = a->next) {
      const float pa[3] = {a->x, a->y, a->z}, pb[3] = {a->next->x, a->next->y, a->next->z};
      const double ha = dist_xy(d->part_point, pa), hb = dist_xy(d->part_point, pb);
      if (!(hb - ha > 1e-6) || h < ha || h > hb) continue;
      const double zt = a->z + (h - ha) / (hb - ha) * (double(a->next->z) - a->z);
      if (std::fabs(zs - zt) > kStraightOffBinder - kWarpedGap) return false;
      break;
    }
  }
  return true;
}

// The landing of one record searched point by point along its trace, apart
// from the design's chord walk: every chord sampled at a step of 0.002 in
// of horizontal distance with the chord's slope, wherever the shape has
// room and its final straight lies on the trace. It lands where the balance of the walls the landing test keeps
// changes sign between neighbours; with `steep`, also where the walls it
// keeps pass beyond the limit before they balance: a kept wall steeper
// than the limit, then samples without one, until the balance of the root
// the test refuses has changed sign.
bool LandsPointByPoint(const ProfileDesign *d, bool steep) {
  const ProfileShape &r = d->shape;
  const double beta = d->edge_slope, l = r.first_straight;
  int pending = 0;  // the sign of the balance of a steep wall the walk left
  for (const SectionPoint *p = d->trace->next; p; p = p->next) {
    const SectionPoint *q = p->prev;
    const float from[3] = {q->x, q->y, q->z}, to[3] = {p->x, p->y, p->z};
    const double x0 = dist_xy(d->part_point, from), x1 = dist_xy(d->part_point, to);
    const double z0 = d->part_point[2] - q->z, z1 = d->part_point[2] - p->z;
    const int n = std::max(8, int(std::ceil(std::fabs(x1 - x0) / 0.002)));
    bool kept_before = false;
    double f_before = 0.0;
    for (int k = 0; k <= n; ++k) {
      ProfileShape s = r;
      s.type = 2;
      s.gamma = q->slope;
      s.horizontal = float(x0 + (x1 - x0) * k / n);
      s.depth = float(z0 + (z1 - z0) * k / n);
      const double c = q->length + (double(p->length) - q->length) * k / n;
      const double room = s.horizontal - (l * std::cos(beta) + r.r1 * (1.0 - std::sin(beta)) +
                                          r.r2 * (1.0 - std::sin(double(s.gamma))));
      if (room < 0.0 || !StraightOnTrace(d, q, s.horizontal, d->part_point[2] - s.depth)) {
        kept_before = false;
        continue;
      }
      s.alpha = angle_alfa(s.r1, s.r2, float(beta), s.gamma, s.horizontal, s.depth, s.first_straight);
      const bool kept = s.alpha >= 0.0f;
      const double f = kept ? MaterialBalance(&s, c) : 0.0;
      if (kept && kept_before && f * f_before < 0.0) return true;
      if (kept) pending = s.alpha > r.wall_limit ? (f > 0.0 ? 1 : -1) : 0;
      if (!kept && steep && pending != 0) {
        s.alpha = GeometricWallAngle(s.r1, s.r2, float(beta), s.gamma, s.horizontal, s.depth, s.first_straight);
        if (s.alpha >= 0.0f && MaterialBalance(&s, c) * pending < 0.0) return true;
      }
      kept_before = kept;
      f_before = f;
    }
  }
  return false;
}

// At the height and draw bead of the design's last pass, rebuilt on the
// solved pan: the records that pass lands, and those the point-by-point
// search lands.
struct LastPass {
  int landed = -1, by_points = -1;
};

LastPass LandLastPass(SolvedExample *pan, const ProfileStageReport &report) {
  LastPass out;
  Sections sec(pan);
  if (!sec.ok) return out;
  Model *part = pan->run.part;
  const DesignParameters dp = part->pmx->dp;
  ProfileDesign *head = nullptr, *tail = nullptr;
  if (CreateDesignRecords(part, sec.first, &dp, &head, &tail) >= 0) {
    float low = 0.0f, offset = 0.0f;
    bool any = false;
    for (const ProfileDesign *d = head; d; d = d->next) {
      if (!d->trace || !d->trace->next) continue;
      low = any ? std::min(low, d->part_point[2] - d->trace->z) : d->part_point[2] - d->trace->z;
      any = true;
    }
    const double start = any && low < dp.radius1 ? dp.radius1 - low : 0.0;
    PartOffset(part, sec.first, sec.last, head, float(start + report.raise - dp.radius1), &offset);
    const bool refused = report.no_landing_no_bead >= 0;
    for (ProfileDesign *d = head; d; d = d->next) d->shape.drawbead = refused ? 0.0f : dp.drawbead_distance;
    int solved = 0, failed = 0, within = 0;
    Calculate_2_radii(head, sec.first, &solved, &failed, &within);
    if (!refused) LandSteepWhereRootsJump(head, &solved, &failed, &within);
    out.landed = solved;
    out.by_points = 0;
    for (ProfileDesign *d = head; d; d = d->next)
      if (d->trace && d->trace->next) {
        ProfileShape kept = d->shape;
        d->shape.state = 0;
        out.by_points += LandsPointByPoint(d, !refused) ? 1 : 0;
        d->shape = kept;
      }
  }
  DeleteDesignRecords(&head, &tail);
  return out;
}

// Every chain the stage keeps is as long, up to its landing, as 1.5 times
// the material that feeds it: the trace up to the landing, the available
// length and the draw bead. Returns the chains kept.
int ExpectKeptChainsBalanced(const GroupOfProfiles *group) {
  int kept = 0;
  for (const Profile *p = group->first; p; p = p->next) {
    EXPECT_NE(p->first_seg, nullptr);
    if (!p->first_seg) continue;
    double developed = 0.0;
    for (const Line_Arc *s = p->first_seg; s != p->last_seg; s = s->next) developed += SegmentLength(s);
    const GeometryPoint *landing = p->last_seg->start;
    const double reach = std::hypot(double(landing->x) - p->start->x, double(landing->y) - p->start->y);
    const double trace = TraceLengthAt(p, reach);
    EXPECT_GE(trace, 0.0) << "GRID " << p->start_label;
    EXPECT_NEAR(developed, 1.5 * (trace + p->feed), 0.01) << "GRID " << p->start_label;
    ++kept;
  }
  return kept;
}

// The sections of a stage that found a landing, by the label of their
// node: those it keeps and those it took out after they landed (steeper
// than the limit, dropped or trimmed).
std::map<int, int> LandedSections(const GroupOfProfiles *group, const ProfileStageReport &report) {
  std::map<int, int> landed;
  for (const Profile *p = group->first; p; p = p->next) ++landed[p->start_label];
  for (const LostProfile &l : report.lost)
    if (l.cause > kCauseNoLanding) ++landed[l.label];
  return landed;
}

// Every section of `stricter` that landed lands in `looser` too.
void ExpectLandsAsMany(const std::map<int, int> &stricter, const std::map<int, int> &looser, const char *what) {
  for (const auto &node : stricter) {
    const auto it = looser.find(node.first);
    EXPECT_GE(it == looser.end() ? 0 : it->second, node.second) << what << ", GRID " << node.first;
  }
}

// The stage over the solved pan, its counts to *report: no design dropped
// as unsound or as failing the tests of the written file, and some chain
// kept, every one balanced. The group, for the caller to destroy.
GroupOfProfiles *ExpectStageKeepsBalancedChains(SolvedExample *pan, ProfileStageReport *report) {
  GroupOfProfiles *group = nullptr;
  float offset = 0.0f;
  CaptureStdout([&] { ComputeProfiles(pan->run.part, pan->run.binder, &group, &offset, report); });
  EXPECT_EQ(report->unsound, 0);
  EXPECT_EQ(report->failed_chain, 0);
  EXPECT_GT(ExpectKeptChainsBalanced(group), 0);
  return group;
}

// On the pan solved afresh, the design's last pass lands the sections the
// report counts, and so does the point-by-point search.
void ExpectLastPassLandsByPoints(const Inputs &inputs, const ProfileStageReport &report) {
  SolvedExample fresh(inputs);
  ASSERT_TRUE(fresh.ok);
  const LastPass last = LandLastPass(&fresh, report);
  EXPECT_EQ(last.landed, report.landed);
  EXPECT_EQ(last.by_points, report.landed);
}

class DesignOverBinders : public testing::TestWithParam<BinderCase> {};

// Over every binder shape of the generator and the values a designer tries
// first, the stage drops no design as unsound or as failing the tests of
// the written file, and every chain it keeps is as long, up to its landing,
// as 1.5 times the material that feeds it: the trace up to the landing,
// the available length and the draw bead. Of the wall-angle limits 80
// (the generator's), 85, 89 and 90, each lands every section that a
// stricter one lands: where the walls of the rising cylinders reach the
// horizontal before they balance, a limit of 90 lands them beyond it, as
// 89 does.
TEST_P(DesignOverBinders, NoDesignDroppedAndEveryChainBalanced) {
  const DesignValues values[] = {{"the generator's values"}, {"wall-angle limit 70", 0.5f, 70.0f},
                                 {"wall-angle limit 85", 0.5f, 85.0f}, {"wall-angle limit 89", 0.5f, 89.0f},
                                 {"wall-angle limit 90", 0.5f, 90.0f},
                                 {"die radius 0.25", 0.25f},         {"die radius 2", 2.0f},
                                 {"draw bead 0.5", 0.5f, 80.0f, 0.5f}, {"draw bead 3", 0.5f, 80.0f, 3.0f},
                                 {"largest shelf 1", 0.5f, 80.0f, 1.5f, 1.0f},
                                 {"largest shelf 3", 0.5f, 80.0f, 1.5f, 3.0f}};
  std::vector<std::map<int, int>> sweep;  // the landed sections at the limits 80 to 90 in turn
  for (const DesignValues &v : values) {
    SCOPED_TRACE(v.what);
    SolvedExample pan(PanOver(GetParam(), v));
    ASSERT_TRUE(pan.ok);
    ProfileStageReport report{};
    GroupOfProfiles *group = ExpectStageKeepsBalancedChains(&pan, &report);
    if (v.die_radius == values[0].die_radius && v.drawbead == values[0].drawbead && v.shelf == values[0].shelf &&
        v.limit >= values[0].limit) {
      const std::map<int, int> landed = LandedSections(group, report);
      if (!sweep.empty()) ExpectLandsAsMany(sweep.back(), landed, v.what);
      sweep.push_back(landed);
    }
    DestroyGroupsOfProfiles(group);
    if (&v != &values[0] || !report.on_binder) continue;
    // With the generator's values: the attempt refused or kept as the
    // binder's shape gives it, a refused one failing more sections than
    // one in a hundred, and the design's last pass landing the sections
    // the point-by-point search lands.
    EXPECT_EQ(report.no_landing_no_bead >= 0, GetParam().refused);
    EXPECT_EQ(report.no_landing_no_bead >= 0, report.no_landing_bead > report.sections / 100);
    ExpectLastPassLandsByPoints(PanOver(GetParam(), v), report);
  }
}

INSTANTIATE_TEST_SUITE_P(
    GeneratorBinders, DesignOverBinders,
    testing::Values(BinderCase{"Flat", 3.0, 0.0, 0.0, 0.0, 0.0, false},
                    BinderCase{"Tilted", 3.0, 0.0, 0.0, 0.0, 5.0, false},
                    BinderCase{"Crowned", 3.0, 0.0, -60.0, 0.0, 0.0, false},
                    BinderCase{"Trough", 3.0, 0.0, 60.0, 0.0, 0.0, false},
                    BinderCase{"Saddle", 3.0, 0.0, 60.0, -80.0, 0.0, false},
                    BinderCase{"RisingCylinder30", 3.0, 30.0, 0.0, 0.0, 0.0, false},
                    BinderCase{"RisingCylinder40", 3.0, 40.0, 0.0, 0.0, 0.0, false},
                    BinderCase{"RisingCylinder50", 3.0, 50.0, 0.0, 0.0, 0.0, false},
                    BinderCase{"RisingCylinder", 3.0, 60.0, 0.0, 0.0, 0.0, false},
                    BinderCase{"FallingCylinder", 2.0, -40.0, 0.0, 0.0, 0.0, true}),
    [](const testing::TestParamInfo<BinderCase> &info) { return std::string(info.param.name); });

// The pan over a binder 2 beyond the rim whose edge turns up into a skirt 2
// wide: sections land on the skirt, each on the binder there (the skirt's
// height from its closed form, its rise beyond the edge in x and in y
// times the tangent of its angle), every chain balanced, none dropped, and
// the design's last pass lands the sections the point-by-point search
// lands.
TEST(DesignProfileGroup, LandsOnASteepSkirtWhereTheBinderTakesThem) {
  const double edge_x = 6.0 + 3.0 * std::tan(10.0 * M_PI / 180.0) + 2.0, edge_y = edge_x - 2.0;
  for (const double angle : {60.0, 85.0}) {
    SCOPED_TRACE(angle);
    const Inputs inputs = PanOver({"skirt", 3.0, 0.0, 0.0, 0.0, 0.0, false, 2.0, 2.0, angle}, {"generator"});
    SolvedExample pan(inputs);
    ASSERT_TRUE(pan.ok);
    ProfileStageReport report{};
    GroupOfProfiles *group = ExpectStageKeepsBalancedChains(&pan, &report);
    int on_skirt = 0;
    for (const Profile *p = group->first; p; p = p->next) {
      const GeometryPoint *landing = p->last_seg->start;
      const double beyond = std::max(0.0, std::fabs(double(landing->x)) - edge_x) +
                            std::max(0.0, std::fabs(double(landing->y)) - edge_y);
      EXPECT_NEAR(landing->z, beyond * std::tan(angle * M_PI / 180.0), 1e-3) << "GRID " << p->start_label;
      on_skirt += beyond > 0.0 ? 1 : 0;
    }
    EXPECT_GT(on_skirt, 0);
    DestroyGroupsOfProfiles(group);
    ExpectLastPassLandsByPoints(inputs, report);
  }
}

#endif

}  // namespace
