#ifndef QEN_DYNA_FIXTURE_H
#define QEN_DYNA_FIXTURE_H
// Job records made by hand, as the deck and mesh readers leave them, for
// the KMI writer and the thickness copy.

#include <string>
#include <vector>

#include "dyna.h"

struct FixNode {
  int id;
  double x, y, z;
  int selected;
};
struct FixElement {
  int id, part_id;
  std::vector<int> nodes;  // three or four ids
  int selected;
};
struct FixCurve {
  int id;
  std::vector<double> x, y;
  double sfa = 1.0, sfo = 1.0, offa = 0.0, offo = 0.0;
};
struct FixMaterial {
  int id;
  double density, youngs, poisson, yield, r;
  int curve_id;  // 0: none
};
struct FixSection {
  int id;
  double t[4];
};
struct FixPart {
  int id, section_id, material_id;
};
// A bead edge table: element and node ids of each edge (the unique flag
// set for the first of each node pair) and, for drawbeads, local places.
struct FixEdges {
  std::vector<std::vector<int>> edges;  // {element, node a, node b[, place a, place b]}
  double force = 0.0, normal_force = 0.0;
  double friction = 0.1;
};

struct DynaSpec {
  double length = 0.001, mass = 1000.0, time = 1.0;  // mm, t, s
  std::string include;                 // the mesh file the thickness copy reads
  std::vector<FixNode> nodes;
  std::vector<FixElement> elements;
  std::vector<FixPart> parts;          // empty: no part list
  double part_friction = -1.0;         // < 0: the parts have no contact
  std::vector<FixSection> sections;
  std::vector<FixMaterial> materials;
  std::vector<FixCurve> curves;
  std::vector<std::vector<int>> spcs;  // {node id, dof x, dof y}
  std::vector<FixEdges> bhf, beads;
  std::vector<std::vector<int>> lockbeads;  // node ids per table
};

// The record with every link and map set; free with DestroyDyna.
Dyna *MakeDyna(const DynaSpec &spec);

// A unit-square quadrilateral (nodes 11-14, element 21, part 2) beside a
// triangle (nodes 12, 15, 13, element 22) and an unselected element 23 of
// part 1 on nodes 16-18; steel of 1 mm, E 210000 MPa, density 7.85e-9 t/mm3,
// with a three-point hardening curve.
DynaSpec SmallSpec();

#endif
