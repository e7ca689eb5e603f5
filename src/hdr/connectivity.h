#ifndef QEN_CONNECTIVITY_H
#define QEN_CONNECTIVITY_H
// Node order by position and the mesh checks that look at connectivity:
// bifurcation (check 6), connectivity splits (check 7) and multiple meshes
// (check 18). Their lasting products are the sorted node chain, every edge's
// free-edge loop number (2 = the longest loop, the outer boundary) and every
// element's region number (1 = the connected region of largest area).

#include <vector>

struct Model;
struct MeshStatus;

// Links the nodes in ascending (x, y, z) order of coordinate set 0.
// 1 done; 0 for a null model, a missing node record or no memory (the chain
// is then unchanged).
int SortNodesInModel(Model *model);
// Moves one node (1-based id) to its place in the chain after it moved.
void SortInsertNode(MeshStatus *ms, int node_id);

// Region labelling by flood fill; the seed is a 1-based element id and the
// stack has room for one id per element. PreProcessMultiMesh returns 1, or 0
// when its work stack cannot be had (the labels are then unchanged).
int PreProcessMultiMesh(Model *model);
float ProcessMultiMesh(Model *model, int seed, int *stack, int region);
// 1 when the element (0-based) lies outside region 1.
int CheckMultipleMeshes(const Model *model, int elem_pos);
// 1 when the edge (0-based) has three or more elements.
int CheckBifurcation(const Model *model, int edge_pos);

// Numbers the free-edge loops from 2; counts (num_edges + 2 entries, indexed
// by loop number) receives each loop's edge count.
void OrganizeFreeEdgesInLines(Model *model, int *counts);
int ProcessEdgeLines(Model *model, int start_edge, int number, float *longest_length,
                     int *longest_loop);
// The 1-based ids of the nodes on loop 2, ascending: the outer boundary as
// the loop numbering leaves it (the longest loop by length, whichever loop
// has the most nodes). Empty when no edge carries loop 2. A model that has
// not been through the full check gets its loops from
// OrganizeFreeEdgesInLines(model, nullptr) first.
std::vector<int> OuterBoundaryNodes(const Model *model);
// Smallest angle (degrees) at node b between a and the far ends of b's other
// free edges; 361.0 when there is none. Node ids are 1-based.
float ComputeFreeEdgeAngle(const Model *model, int b, int a);
// Angle at b between a - b and c - b, degrees.
float AngleBetween3Nodes(const Model *model, int a, int b, int c);
// Check 7: numbers the loops and reports through the model's mesh status.
// Without memory for its work arrays it changes and reports nothing.
void PreProcessConnectivity(Model *model);

#endif
