// The rectangular cup punch and flat blank of the thickmod example inputs.
#ifndef QEN_THICKMOD_CUP_H
#define QEN_THICKMOD_CUP_H

#include <array>
#include <vector>

namespace thickcup {

// Millimetre. The punch is a rounded rectangle top at z = depth, a drafted
// wall with a nose and a flange radius, and a flat flange at z = 0.
struct CupShape {
  double half_length = 40.0;  // top, x
  double half_width = 25.0;   // top, y
  double corner = 10.0;       // plan-view corner radius of the top
  double depth = 20.0;
  double draft = 10.0;        // wall angle from vertical, degrees
  double nose = 6.0;          // radius from the top into the wall
  double flange_radius = 6.0; // radius from the wall into the flange
  double flange = 25.0;       // flat flange beyond the flange radius
  int rings = 16;             // element rings from the centre to the outer edge
  int top_rings = 5;          // of them on the top
};

// The top rings that keep 16 rings' 5 in proportion: fewer leave the wall
// rings too fine for the step between two rings' nodes along the corners,
// and the quadrilaterals there fold.
int ProportionalTopRings(int rings);

struct CupNode {
  double x, y, z;
  int ring;  // 0 at the centre, rings at the outer edge
};

// Quadrilaterals of 0-based node indices, counter-clockwise seen from +z,
// each starting at its innermost node when one node is innermost.
struct CupMesh {
  std::vector<CupNode> nodes;
  std::vector<std::array<int, 4>> quads;
  std::vector<int> part;  // per quadrilateral: 0 top and wall, 1 flange
};

// An O-grid of 2 rings by 2 rings cells mapped onto the punch surface.
CupMesh BuildCup(const CupShape &s);
// Flat nx by ny blank of the given size centred at the origin, at height z.
CupMesh BuildBlank(double length, double width, int nx, int ny, double z);
// Quadrilaterals that are folded or turned back: at one of their corners
// the two edges turn against the quadrilateral's normal (the cross product
// of its diagonals).
int FoldedQuads(const CupMesh &m);
// Nodes of one ring, in index order.
std::vector<int> RingNodes(const CupMesh &m, int ring);

}  // namespace thickcup

#endif
