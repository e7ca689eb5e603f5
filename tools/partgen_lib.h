// Simple parts for the solver tests and benchmarks: plates, a cylindrical
// patch, a flat-bottomed cup and spherical caps, made as a model the way the
// profile run makes its part, and written as the solver's input.
#ifndef QEN_PARTGEN_LIB_H
#define QEN_PARTGEN_LIB_H

#include <array>
#include <string>
#include <vector>

#include "meshgen_lib.h"
#include "pfgen_run.h"

struct Model;

namespace partgen {

using meshgen::Vec3;

// Cells hold 0-based node indices; a triangle has -1 as its fourth entry.
struct Surface {
  std::vector<Vec3> nodes;                 // node label = index + 1
  std::vector<std::array<int, 4>> cells;   // element label = index + 1
};

// An nx by ny grid of square cells in the plane z, turned by tilt degrees
// about the x axis; the cells of the hole rectangle are left out and
// interior nodes off the hole move by up to distort cells.
struct Plate {
  int nx = 4, ny = 3;
  double size = 1.0;
  double z = 0.0;
  double tilt = 0.0;
  double distort = 0.0;
  int hole_x = 0, hole_y = 0, hole_nx = 0, hole_ny = 0;  // first cell and extent
};
Surface FlatPlate(const Plate &p);

// The patch of a cylinder of radius r about the y axis over angle degrees
// (centred on +z), length l along y; nx cells round, ny along.
Surface CylinderPatch(double r, double angle, double l, int nx, int ny);

// Surfaces of revolution about z: a triangle fan round the pole node (node
// 1), then rings of quadrilaterals, sectors cells round.
// A cup of wall radius rw and height h with punch radius rp on a flat bottom
// at z = 0: nb rings on the bottom, na on the punch radius, nw up the wall.
struct Cup {
  double rw = 5.0, h = 5.0, rp = 0.75;
  int nb = 6, na = 4, nw = 8, sectors = 24;
};
Surface CupPart(const Cup &c);
// A spherical cap of radius r and half-angle degrees, pole at the top.
Surface Cap(double r, double half_angle, int rings, int sectors);
// The revolution of the profile (radius, z) points, pole at (0, 0, z0).
Surface Revolved(double z0, const std::vector<std::array<double, 2>> &profile, int sectors);

// Small-field NASTRAN: GRID, CQUAD4 and CTRIA3 cards. False when the file
// cannot be written whole.
bool WriteNas(const std::string &path, const Surface &s);

// The model as the NASTRAN reader leaves it (labels, control record, topology),
// not yet prepared; null when out of memory.
Model *MakeModel(const Surface &s);

// The profile run's material with r = 1.
RunMaterial DefaultMaterial();

// Prepares the model as the profile run prepares its part and registers
// directory + name as its input with the material. 0, else non-zero.
int PreparePart(Model *model, const RunMaterial &m, const std::string &directory, const std::string &name);

// The run controls of a test solve. The writer rebuilds the control record,
// so they go into the written control line afterwards.
struct Controls {
  int steps = 3;
  bool convergence = false;
};
// Sets the control values: no thinning limit, no automatic bend lines,
// logarithmic strains, the steps or a convergence run.
void SetControls(Model *model, const Controls &c);
// Writes the prepared model's input file with SaveKMIFile and puts the
// control values into its control line. 0, else non-zero.
int WriteKmi(Model *model, const Controls &c);

// Destroys the mesh status, then the model.
void DestroyPart(Model *model);

}  // namespace partgen

#endif
