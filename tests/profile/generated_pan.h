#ifndef QEN_TEST_GENERATED_PAN_H
#define QEN_TEST_GENERATED_PAN_H
// The generator's pan run through pfgen in a scratch folder, and the node by
// node comparison of two such runs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "fixtures.h"
#include "meshgen_lib.h"
#include "pfgen_run.h"
#include "pfgen_script.h"
#include "profile.h"

// The generator's pan coarser than the example (80 boundary nodes), shaped.
inline meshgen::Options CoarsePanShaped(const std::function<void(meshgen::Options *)> &shape) {
  meshgen::Options o;
  o.nx = 18, o.ny = 10, o.nz = 8, o.ncorner = 6, o.nring = 2, o.nfillet = 2, o.binderN = 15;
  shape(&o);
  return o;
}

using PanEdit = std::function<void(meshgen::Mesh *part, meshgen::Mesh *binder)>;
// A value of a written profile; NaN leaves the profile out.
using ProfileMeasure = std::function<double(const Profile *)>;

// The pan `o` describes, its meshes edited when edit is given, run with the
// seam (null: the solver): the measure of every profile the run writes, by
// node label, and the console in *out.
inline std::map<int, double> RunGeneratedPan(const meshgen::Options &o, const PanEdit &edit, const SolverSeam *seam,
                                             const ProfileMeasure &measure, std::string *out) {
  TempDir t;
  meshgen::Mesh part = meshgen::BuildPart(o), binder = meshgen::BuildBinder(o);
  meshgen::BendToBinder(o, &part);
  meshgen::BendToBinder(o, &binder);
  meshgen::ShapeBinder(o, &binder);
  const int node = meshgen::StrainNode(o, part);
  if (edit) edit(&part, &binder);
  const meshgen::NasHeader h{"pan", meshgen::OptionText(o)};
  EXPECT_TRUE(meshgen::WriteNas(t.Path("QEN_punch_pfg.nas"), h, part));
  EXPECT_TRUE(meshgen::WriteNas(t.Path("QEN_binder_pfg.nas"), h, binder));
  EXPECT_TRUE(meshgen::WriteConfig(t.Path("QEN_config_pfg.txt"), o, node));
  GroupOfProfiles *groups = nullptr;
  int rc = -1;
  EXPECT_TRUE(InDirectory(t.dir.string(), [&] {
    *out = CaptureStdout([&] {
      rc = UVO_PMX_library("QEN_punch_pfg.nas", "QEN_binder_pfg.nas", "QEN_config_pfg.txt", "QEN_profile_pfg.txt",
                           &groups, seam);
    });
  }));
  EXPECT_EQ(rc, 0) << *out;
  std::map<int, double> values;
  for (const GroupOfProfiles *g = groups; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) {
      const double v = measure(p);
      if (!std::isnan(v)) values[p->start_label] = v;
    }
  DestroyGroupsOfProfiles(groups);
  return values;
}

// Both runs write the same nodes, each value within tol of the other's.
inline void ExpectAlikeByLabel(const std::map<int, double> &a, const char *a_name, const std::map<int, double> &b,
                               const char *b_name, double tol) {
  ASSERT_FALSE(a.empty());
  std::ostringstream only;
  for (const auto &[label, value] : b)
    if (!a.count(label)) only << " " << b_name << " alone " << label;
  for (const auto &[label, value] : a) {
    const auto other = b.find(label);
    if (other == b.end()) {
      only << " " << a_name << " alone " << label;
      continue;
    }
    EXPECT_NEAR(other->second, value, tol) << "GRID " << label;
  }
  EXPECT_EQ(only.str(), "");
}

#endif
