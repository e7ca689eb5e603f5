#ifndef QEN_MESH_SEAMS_H
#define QEN_MESH_SEAMS_H
// The seams of a mesh in pieces, as a surface meshed face by face and never
// merged comes: where two pieces meet, each has its own nodes along its own
// free edges.

struct Model;

struct SeamJoin {
  int sides = 0;  // element sides along the seams, now shared by two elements
  int nodes = 0;  // nodes joined into the ones they coincide with
};

// Joins the mesh along its seams: two free edges of two elements whose ends
// (and mid-side nodes) coincide within the tolerance, in each coordinate,
// and that are the only such pair there, become one edge when the elements
// lie on either side of it (meeting at more than 60 degrees, not folded onto
// each other). Each joined node takes the lowest id among those it
// coincides with; the others leave the mesh, which keeps its order, and the
// topology is rebuilt. Nothing changes where no seam is found, or where a
// join would put one node twice in an element. 0, or 1 when memory runs
// out (the model unchanged, or without topology when its rebuild failed).
int JoinMeshSeams(Model *model, float tolerance, SeamJoin *join);

#endif
