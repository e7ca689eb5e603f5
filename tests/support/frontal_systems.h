#ifndef QEN_FRONTAL_SYSTEMS_H
#define QEN_FRONTAL_SYSTEMS_H
// Linear systems for the frontal solver without a KMI file: a mesh,
// restraints and synthetic element matrices behind the element-provider
// seam of a run record. Used by the frontal tests and benchmarks.

#include <vector>

#include "solver_run.h"

struct FrontalMesh {
  int npoin = 0;
  std::vector<int> types;               // element type codes
  std::vector<std::vector<int>> conn;   // 1-based nodes of each element
};

// Meshes of nx by ny cells: 4-node quads, 9-node quads, 3-node and 6-node
// triangles (two per cell); node numbers row by row from `first`.
FrontalMesh GridQuads(int nx, int ny, int first = 1);
FrontalMesh GridQuads9(int nx, int ny);
FrontalMesh GridTriangles(int nx, int ny);
FrontalMesh GridTriangles6(int nx, int ny);
// Two meshes side by side without a shared node.
FrontalMesh Join(const FrontalMesh &a, const FrontalMesh &b);

struct FrontalFix {
  int node, fx, fy;
  double ux, uy;
};

enum FrontalOrder { ORDER_INPUT, ORDER_OPTIM1, ORDER_RANDOM };

// Element matrices and loads node-interleaved (2n x 2n, 2n), as stifrm
// gives them.
struct ElementData {
  std::vector<std::vector<double>> k, f;
  int calls = 0;
};

// Symmetric positive definite element matrices and loads from a seed.
ElementData SyntheticElements(const FrontalMesh &m, unsigned seed);

// A run with the mesh, the order, restraints (the table rebuilt as the
// driver does) and `elements` behind the provider seam (kept by the
// caller). kfron is the largest front of the order in degrees of freedom.
solver_run *BuildFrontalSystem(const FrontalMesh &m, const std::vector<FrontalFix> &fixes, FrontalOrder order,
                               ElementData *elements, unsigned seed = 1);

#endif
