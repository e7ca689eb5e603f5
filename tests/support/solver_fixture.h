#ifndef QEN_SOLVER_FIXTURE_H
#define QEN_SOLVER_FIXTURE_H
// Solver run records filled directly, without a KMI file: a mesh of one
// element type on the part and its blank, materials, initial rotations and
// normals from each element's own frame, adjacency from the solver's own
// routine, and optionally one loaded edge, one bead piece or a user curve.

#include <array>
#include <memory>
#include <utility>
#include <vector>

struct solver_run;

struct SolverFixtureElement {
  int type;               // 1, 2, 4 or 5
  std::vector<int> conn;  // 1-based node numbers in the element's node order
  int material = 1;
};

struct SolverFixtureMaterial {
  double K = 87000;       // strength coefficient
  double n = 0.35;        // hardening exponent
  double r = 1.0;         // normal anisotropy
  double thickness = 0.04;
  double yield = 30000;
};

struct SolverFixtureEdge {
  int element = 0;
  std::array<int, 3> nodes{};  // along the edge; third 0 on a linear edge
  double traction = 0;
  double length = 0;           // 0: the part distance between the end nodes
};

struct SolverFixtureBead {
  int element = 0;
  std::array<double, 2> start{}, end{};  // natural coordinates in the element
  double force_per_length = 0;
};

struct SolverFixtureCurve {
  int material = 1;
  std::vector<std::pair<double, double>> points;  // (strain, stress), used as given
};

struct SolverFixture {
  std::vector<std::array<double, 3>> part;
  std::vector<std::array<double, 3>> blank;  // empty: the part's x and y at z = 0
  std::vector<SolverFixtureElement> elements;
  std::vector<SolverFixtureMaterial> materials = {SolverFixtureMaterial{}};
  std::vector<SolverFixtureEdge> edges;      // at most two per element count
  std::vector<SolverFixtureBead> beads;
  std::vector<SolverFixtureCurve> curves;
  int step = 1;
};

struct SolverRunDeleter {
  void operator()(solver_run *run) const;
};
using SolverRunPtr = std::unique_ptr<solver_run, SolverRunDeleter>;

// The run record of the fixture (null when it cannot be built). The summary
// channel is not open; open it where a test reads messages.
SolverRunPtr BuildSolverRun(const SolverFixture &f);

// An nx by ny grid of cells of size h in the plane z = 0 (or on z = bend x^2),
// one quadrilateral or two triangles per cell, nodes numbered row by row on
// the grid of corners (and mid-side points for the quadratic types).
SolverFixture SolverGridMesh(int type, int nx, int ny, double h = 1.0, double bend = 0.0);
// Moves every node off the grid's outer boundary by up to amount times the
// node spacing, in a fixed pattern.
void DistortInterior(SolverFixture *f, double amount);
// Sets the blank to F times the part's x and y (F row-major 2 x 2).
void StretchBlank(SolverFixture *f, double f11, double f12, double f21, double f22);
// Nodes of the grid's outer boundary.
std::vector<bool> GridBoundary(const SolverFixture &f);

#endif
