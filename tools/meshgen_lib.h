// Pan and binder meshes of the pfgen example inputs, and their writers; the
// example generator and the benchmarks share them.
#ifndef QEN_MESHGEN_LIB_H
#define QEN_MESHGEN_LIB_H

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace meshgen {

struct Options {
  double length = 12.0;   // punch face outline length (x)
  double width = 8.0;     // punch face outline width (y)
  double depth = 3.0;
  double radius = 1.5;    // vertical corner radius at the face outline
  double draft = 10.0;    // wall angle from vertical, degrees
  double fillet = 0.5;    // fillet radius between face and wall, 0 for a sharp edge
  // A fillet between wall and rim, 0 for none: it turns the wall outwards
  // until it stands rimAngle degrees above the horizontal at the rim.
  double rimFillet = 0.0;
  double rimAngle = 0.0;
  double margin = 8.0;    // binder overhang beyond the rim
  int nx = 36;            // elements along each straight side in x
  int ny = 20;            // elements along each straight side in y
  int nz = 10;            // elements up the straight part of the wall
  int nfillet = 4;        // elements across the fillet
  int ncorner = 10;       // elements around each vertical corner (even)
  int nring = 4;          // face rings between the core grid and the fillet
  int binderN = 30;       // binder elements along x
  bool noseUp = true;     // draw position: face on top at z = depth, rim at z = 0
  double binderRadius = 0.0;  // not 0: binder and rim follow a cylinder about a line along y
  double binderRadiusY = 0.0; // the same about a line along x; with binderRadius a double curvature
  // The binder alone, the rim staying flat: cylinders about lines along y
  // (curving in x) and along x (curving in y), and a tilt about the y axis.
  double binderRx = 0.0;
  double binderRy = 0.0;
  double binderTilt = 0.0;    // degrees, the binder rising towards +x
  // A skirt this wide in top view around the binder's edge, turning up
  // from it at binderSkirtAngle degrees; 0 for none.
  double binderSkirt = 0.0;
  double binderSkirtAngle = 0.0;
  // Binder cells of about this size in place of --binder-n, their grid
  // lines through the rim nodes' section planes on the straight sides; 0
  // for none.
  double binderSize = 0.0;
  bool binderTriangles = false;  // each binder cell two triangles
  double binderWarp = 0.0;       // binder nodes lifted and lowered by this, alternately
  // The binder alone a cone about the z axis, rising away from it at this
  // many degrees (falling for a negative angle); 0 for none.
  double binderCone = 0.0;
  // A draw-bead ridge on the binder around the rim: its height, its width
  // and how far its crest lies beyond the rim; 0 for none.
  double beadHeight = 0.0;
  double beadWidth = 0.0;
  double beadDistance = 0.0;
  // The binder's outer edge turning down by edgeDrop at edgeAngle degrees
  // below the horizontal; 0 for none.
  double edgeDrop = 0.0;
  double edgeAngle = 90.0;
  // The edge's inner rows (between the fold and the foot) moved along the
  // edge by this share of a cell, as a free mesher leaves them out of the
  // plate's columns; 0 for none.
  double edgeShift = 0.0;
  // The edge that turns straight down doing so through a fillet of this
  // radius, within the binder's outline; 0 for a sharp edge.
  double edgeFillet = 0.0;
  // An L-shaped face: this much cut from the face outline's (+x, +y) corner
  // in x and in y, its inner corner concave with the corner radius.
  double notchLength = 0.0;
  double notchWidth = 0.0;
  // The binder's overhang beyond the rim on the +x side, NaN for the
  // margin; a negative one ends the binder that far inside the rim.
  double marginPlusX = std::numeric_limits<double>::quiet_NaN();
  // A rectangular window (a hole) in the middle of the face, its edge
  // meshed windowRefine times finer than the face around it, triangles
  // between the two.
  double windowLength = 0.0;
  double windowWidth = 0.0;
  int windowRefine = 2;
  // Not 0: a random half of the part's (the binder's) elements start their
  // corner lists at another corner, the same half for the same seed.
  int rotateCorners = 0;
  int rotateBinderCorners = 0;
  std::string out = ".";
};

struct Vec3 {
  double x, y, z;
};

struct Mesh {
  std::vector<Vec3> nodes;                  // node label = index + 1
  std::vector<std::array<int, 4>> quads;    // 0-based node indices
  std::vector<std::array<int, 3>> tris;     // 0-based, written after the quads
};

struct NasHeader {
  const char *title;
  std::string options;
};

// Null when the options are sound, else the complaint.
const char *CheckGeometry(const Options &o);
const char *CheckDensity(const Options &o);
Mesh BuildPart(const Options &o);
// Height of the punch face: depth nose up, -depth nose down.
double FaceHeight(const Options &o);
Mesh BuildBinder(const Options &o);
// With a binder radius r: every node raised by r - sqrt(r^2 - x^2) (lowered
// by as much for a negative r), so the binder is a cylinder rising (falling)
// away from x = 0 and the rim lies on it; the radius in y adds the same in y.
void BendToBinder(const Options &o, Mesh *mesh);
// The binder's own shape: its curvatures in x and y, its tilt and its
// skirt.
void ShapeBinder(const Options &o, Mesh *binder);
// Label of the node nearest the point (0, 0, z).
int CentreNode(const Mesh &mesh, double z);
// The prescribed-strain node of the configuration: the face's centre node,
// or with a window the node midway between the window and the face's edge
// on the y axis.
int StrainNode(const Options &o, const Mesh &part);
// The elements of the mesh, each started at another corner or not, as the
// seed draws (nothing for seed 0): the same surface and orientation.
void RotateCorners(unsigned seed, Mesh *mesh);
// A real in exactly 8 columns, right-justified, with as many decimals as fit.
void FormatReal(double v, char out[9]);
bool WriteNas(const std::string &path, const NasHeader &h, const Mesh &m);
bool WriteConfig(const std::string &path, const Options &o, int centreNode);
std::string OptionText(const Options &o);
std::string JoinPath(const std::string &dir, const char *name);

}  // namespace meshgen

#endif
