// Where each element's corner list starts is the mesher's choice, not the
// die's: the generated pan's profiles stay node by node what they were with
// its elements started at other corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "generated_pan.h"

namespace {

// x moved by k y: the pan's elements, square on the face, skewed.
void Shear(double k, meshgen::Mesh *m) {
  for (meshgen::Vec3 &n : m->nodes) n.x += k * n.y;
}

double Developed(const Profile *p) { return p->size; }

}  // namespace

// A skewed pan over a binder tilted 15 degrees: in top view the blank's
// sides lie on the binder turned each by its own angle, so an angle read
// against the wrong side moved the strain at the prescribed node with the
// corner each element starts at (developed lengths 0.06 apart, a profile
// lost). Crowned and doubly curved binders, with a random half of the
// part's and the binder's elements started elsewhere, likewise. The same
// nodes are written, each as long within 0.005.
TEST(CornerStarts, ProfilesDoNotDependOnWhereCornerListsStart) {
  const struct {
    const char *name;
    std::function<void(meshgen::Options *)> shape;
    double shear;
    bool every;  // every part element from its second corner; else a random half of both meshes
  } cases[] = {
      {"skewed pan, binder tilted 15 degrees", [](meshgen::Options *o) { o->binderTilt = 15.0; }, 0.6, true},
      {"skewed pan, crowned binder", [](meshgen::Options *o) { o->binderRadius = -40.0; }, 0.4, false},
      {"doubly curved binder", [](meshgen::Options *o) { o->binderRadius = -60.0, o->binderRadiusY = -60.0; }, 0.0,
       false},
      {"saddle binder", [](meshgen::Options *o) { o->binderRx = 60.0, o->binderRy = -80.0; }, 0.3, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const meshgen::Options o = CoarsePanShaped(c.shape);
    ASSERT_EQ(meshgen::CheckGeometry(o), nullptr);
    const PanEdit skew = [&](meshgen::Mesh *part, meshgen::Mesh *binder) {
      Shear(c.shear, part);
      Shear(c.shear, binder);
    };
    std::string plain_out, turned_out;
    const std::map<int, double> plain = RunGeneratedPan(o, skew, nullptr, Developed, &plain_out);
    const PanEdit turn = [&](meshgen::Mesh *part, meshgen::Mesh *binder) {
      skew(part, binder);
      if (c.every) {
        for (auto &q : part->quads) std::rotate(q.begin(), q.begin() + 1, q.end());
        for (auto &t : part->tris) std::rotate(t.begin(), t.begin() + 1, t.end());
        return;
      }
      meshgen::RotateCorners(7, part);
      meshgen::RotateCorners(7, binder);
    };
    const std::map<int, double> turned = RunGeneratedPan(o, turn, nullptr, Developed, &turned_out);
    ExpectAlikeByLabel(plain, "as generated", turned, "started elsewhere", 0.005);
  }
}
