// Connectivity checks: bifurcation (6), connectivity splits (7) and multiple
// meshes (18), with the free-edge loop numbers and region labels they leave.
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "connectivity.h"
#include "matrix.h"
#include "meshcheck.h"
#include "meshstatus.h"
#include "model.h"
#include "qalloc.h"
#include "topology.h"

namespace {

const int kCheckSplits = 7;
// A boundary corner this sharp or sharper is a connectivity split.
const float kSplitAngle = 50.0f;
// A hole loop of fewer edges than this is a split as a whole.
const int kMinHoleEdges = 7;

// Ids count from 1 while the array counts from 0, so id 5 reads edges[4]. An id of 0 or beyond the
// edge count gives null, and an empty slot gives null too, so callers have to test the result.
Edge *EdgeById(const Model *model, int id) {
  if (!model->edges || id < 1 || id > model->num_edges) return nullptr;
  return model->edges[id - 1];
}

// The pointer leads into the node's own coordinates and is null when there is no such node.
const float *NodePos(const Model *model, int id) {
  const Node *n = ModelNode(model, id);
  return n ? n->coord[0] : nullptr;
}

// A null edge counts as not free, which lets callers pass a lookup result straight in.
bool IsFreeEdge(const Edge *edge) {
  return edge && edge->num_elems == 1;
}

// Element across the edge from elem_id (first other in the edge's list), or 0.
int OtherElement(const Edge *edge, int elem_id) {
  if (!edge || edge->num_elems <= 0 || !edge->elems) return 0;
  const int pos = FindPosOfNotIndex(elem_id, edge->elems, edge->num_elems);
  return pos < 0 ? 0 : edge->elems[pos];
}

// The smaller of the element's own side count and that of its kind, so a loop up to this number
// stays within both. Without an edge list it is 0 and such loops do nothing.
int ElementEdgeCount(const Element *el) {
  if (!el->edges) return 0;
  const int sides = ElementSides(el->kind);
  return el->sides < sides ? el->sides : sides;
}

// Takes a 0-based position and records the 1-based id. Without a mesh status or its check record
// nothing is reported, though the loop numbers are still assigned by the caller.
void ReportSplit(Model *model, int edge_pos) {
  MeshStatus *ms = model->mesh_status;
  if (ms && ms->check) SetCheckFailure(ms, kCheckSplits, edge_pos + 1);
}

// Next free, unnumbered edge at the node, in the order of its edge list.
Edge *NextLoopEdge(const Model *model, int node_id) {
  if (node_id < 1 || node_id > model->num_nodes || !model->nodes) return nullptr;
  const Node *node = model->nodes[node_id - 1];
  if (!node || !node->edges) return nullptr;
  for (int k = 0; k < node->num_edges; k++) {
    Edge *edge = EdgeById(model, node->edges[k]);
    // Edges that already carry a number are passed over. This is what ends a walk: each step uses
    // up one free edge.
    if (IsFreeEdge(edge) && edge->loop == 0) return edge;
  }
  return nullptr;
}

// A node that cannot be found adds no length instead of stopping the walk.
float NodeDistance(const Model *model, int a, int b) {
  const float *p = NodePos(model, a), *q = NodePos(model, b);
  return p && q ? DistanceBetween(p, q) : 0.0f;
}

// Edge positions grouped by loop number, ascending within a loop.
struct LoopBuckets {
  std::vector<int> start;  // loop L holds edges[start[L] .. start[L + 1])
  std::vector<int> edges;
};

// A counting sort. Counts are stored one slot higher, so the running sum turns start[L] into the
// first position of loop L. Three edges with loops 2, 0, 2 and max_loop 2 give start = 0, 1, 1, 3
// and edges = 1, 0, 2: loop 0 holds position 1, loop 1 is empty, loop 2 holds positions 0 and 2.
void BucketEdgesByLoop(const Model *model, int max_loop, LoopBuckets *b) {
  b->start.assign(static_cast<std::size_t>(max_loop) + 2, 0);
  for (int j = 0; j < model->num_edges; j++) {
    const Edge *edge = model->edges[j];
    if (edge && edge->loop >= 0 && edge->loop <= max_loop) b->start[edge->loop + 1]++;
  }
  for (int l = 0; l <= max_loop; l++) b->start[l + 1] += b->start[l];
  b->edges.assign(static_cast<std::size_t>(b->start[max_loop + 1]), 0);
  // The write positions advance in a copy, because start must keep the loop limits for FailLoop.
  std::vector<int> fill(b->start.begin(), b->start.end() - 1);
  for (int j = 0; j < model->num_edges; j++) {
    const Edge *edge = model->edges[j];
    if (edge && edge->loop >= 0 && edge->loop <= max_loop) b->edges[fill[edge->loop]++] = j;
  }
}

// Loops of L > 2 with enough edges fail as a whole at their first sharp corner.
void FailLoop(Model *model, const LoopBuckets &b, int loop, unsigned char *done) {
  for (int k = b.start[loop]; k < b.start[loop + 1]; k++) {
    ReportSplit(model, b.edges[k]);
    // The mark makes the main pass of PreProcessConnectivity skip the remaining edges of this
    // loop.
    done[b.edges[k]] = 1;
  }
}

}  // namespace

// One element makes a free edge and two an inner one; from three on the mesh branches. The
// position is 0-based, and a missing model or edge passes.
int CheckBifurcation(const Model *model, int edge_pos) {
  const Edge *edge = model ? EdgeById(model, edge_pos + 1) : nullptr;
  return edge && edge->num_elems >= 3 ? 1 : 0;
}

// Reads the labels left by PreProcessMultiMesh, which must have run on the current mesh. Region 1
// is the one of largest area, so any other label fails.
int CheckMultipleMeshes(const Model *model, int elem_pos) {
  const Element *el = model ? ModelElement(model, elem_pos + 1) : nullptr;
  return el && el->region != 1 ? 1 : 0;
}

// Flood fill from the seed across shared edges, returning the summed area of the elements reached.
// The caller labels the seed first; otherwise its neighbours would find it unlabelled and it would
// be counted twice.
float ProcessMultiMesh(Model *model, int seed, int *stack, int region) {
  float area = 0.0f;
  int top = 0;
  int current = seed;
  for (;;) {
    const Element *el = ModelElement(model, current);
    if (el) {
      area += ElementalArea(model, current - 1);
      const int sides = ElementEdgeCount(el);
      for (int s = 0; s < sides; s++) {
        const int other = OtherElement(EdgeById(model, el->edges[s]), current);
        Element *next = ModelElement(model, other);
        // Region 0 means not reached yet. The label is set when an element is pushed, not when it
        // is popped, so no element enters the stack twice and num_elems entries are enough.
        if (!next || next->region != 0 || !stack || top >= model->num_elems) continue;
        next->region = region;
        stack[top++] = other;
      }
    }
    if (top == 0) return area;
    current = stack[--top];
  }
}

// Returns 0 only when the stack cannot be allocated; a model without elements has nothing to label
// and returns 1.
int PreProcessMultiMesh(Model *model) {
  if (!model || model->num_elems <= 0 || !model->elements) return 1;
  int *stack = QenNew<int>((std::size_t)model->num_elems);
  if (!stack) return 0;
  const int n = model->num_elems;
  for (int e = 0; e < n; e++)
    if (model->elements[e]) model->elements[e]->region = 0;
  int seed = 1;
  while (seed <= n && !model->elements[seed - 1]) seed++;
  int region = 1, largest = 1;
  // Starting below any area lets the first region win even with area 0. The strict comparison
  // keeps the earlier region on a tie.
  float best = -FLT_MAX;
  while (seed <= n) {
    model->elements[seed - 1]->region = region;
    const float area = ProcessMultiMesh(model, seed, stack, region);
    if (area > best) {
      best = area;
      largest = region;
    }
    // Every element below the seed is labelled already.
    while (seed <= n && (!model->elements[seed - 1] || model->elements[seed - 1]->region != 0)) seed++;
    // The number advances only when another seed exists, so it ends as the number of regions
    // found.
    if (seed <= n) region++;
  }
  // The largest region trades labels with region 1. With areas 2, 9 and 4, regions 1 and 2 swap
  // and region 3 keeps its label.
  if (region > 1 && largest != 1) {
    for (int e = 0; e < n; e++) {
      Element *el = model->elements[e];
      if (!el) continue;
      if (el->region == largest)
        el->region = 1;
      else if (el->region == 1)
        el->region = largest;
    }
  }
  std::free(stack);
  return 1;
}

// Numbers one line of free edges, leaving the start edge at its low end and going on until it is
// back at the high end or finds no unnumbered free edge. Returns the number of edges and updates
// the longest line if this one is strictly longer.
int ProcessEdgeLines(Model *model, int start_edge, int number, float *longest_length,
                     int *longest_loop) {
  Edge *start = EdgeById(model, start_edge + 1);
  if (!start) return 0;
  start->loop = number;
  int count = 1;
  float length = 0.0f;
  int previous = start->high, current = start->low;
  for (;;) {
    // Adds the edge just walked. For a triangle started on edge 1-2, this adds 1-2 and then 1-3;
    // the closing edge 3-2 is added at the break below, since the loop does not come back here for
    // it.
    length += NodeDistance(model, current, previous);
    Edge *edge = NextLoopEdge(model, current);
    if (!edge) break;
    edge->loop = number;
    count++;
    previous = current;
    current = edge->low == current ? edge->high : edge->low;
    if (current == start->high) {
      length += NodeDistance(model, current, previous);
      break;
    }
  }
  if (length > *longest_length) {
    *longest_length = length;
    *longest_loop = number;
  }
  return count;
}

// Loop numbers start at 2, and edges that are not free keep 0. When counts is given, it is indexed
// by loop number.
void OrganizeFreeEdgesInLines(Model *model, int *counts) {
  if (!model || !model->edges) return;
  for (int i = 0; i < model->num_edges; i++)
    if (model->edges[i]) model->edges[i]->loop = 0;
  int number = 1, longest_loop = 0;
  float longest_length = -FLT_MAX;
  for (int i = 0; i < model->num_edges; i++) {
    const Edge *edge = model->edges[i];
    // An edge numbered by an earlier walk belongs to that loop and must not start another.
    if (!IsFreeEdge(edge) || edge->loop != 0) continue;
    number++;
    const int count = ProcessEdgeLines(model, i, number, &longest_length, &longest_loop);
    if (counts) counts[number] = count;
  }
  // There is nothing to swap without free edges, or when loop 2 is the longest already.
  if (longest_loop == 0 || longest_loop == 2) return;
  // The longest loop becomes loop 2, the outer boundary.
  for (int i = 0; i < model->num_edges; i++) {
    Edge *edge = model->edges[i];
    if (!IsFreeEdge(edge)) continue;
    if (edge->loop == longest_loop)
      edge->loop = 2;
    else if (edge->loop == 2)
      edge->loop = longest_loop;
  }
  // The edge counts have to follow the swap, because PreProcessConnectivity looks them up by the
  // new numbers.
  if (counts) {
    const int t = counts[2];
    counts[2] = counts[longest_loop];
    counts[longest_loop] = t;
  }
}

// Depends on the loop numbers of OrganizeFreeEdgesInLines. Neighbouring edges share corner nodes,
// so ids are collected with repeats and then sorted and made unique. A mid id outside the node
// range is dropped.
std::vector<int> OuterBoundaryNodes(const Model *model) {
  std::vector<int> ids;
  for (int i = 0; model && model->edges && i < model->num_edges; i++) {
    const Edge *edge = model->edges[i];
    if (!IsFreeEdge(edge) || edge->loop != 2) continue;
    for (int id : {edge->low, edge->mid, edge->high})
      if (id >= 1 && id <= model->num_nodes) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The angle is taken at b, between the directions to a and to c. It is 0 when one of the nodes is
// missing.
float AngleBetween3Nodes(const Model *model, int a, int b, int c) {
  const float *pa = NodePos(model, a), *pb = NodePos(model, b), *pc = NodePos(model, c);
  if (!pa || !pb || !pc) return 0.0f;
  float u[3], v[3];
  for (int k = 0; k < 3; k++) {
    u[k] = pa[k] - pb[k];
    v[k] = pc[k] - pb[k];
  }
  return AngleBetweenVectors(u, v);
}

// The smallest angle at b between the direction to a and another free edge there. The start value
// of 361 lies above a full turn, so a node without a second free edge does not count as a sharp
// corner.
float ComputeFreeEdgeAngle(const Model *model, int b, int a) {
  float best = 361.0f;
  if (!model || !model->nodes || b < 1 || b > model->num_nodes) return best;
  const Node *node = model->nodes[b - 1];
  if (!node || !node->edges) return best;
  for (int k = 0; k < node->num_edges; k++) {
    const Edge *edge = EdgeById(model, node->edges[k]);
    // Skipping edges that touch a leaves out the edge whose corner is being measured, which would
    // otherwise give an angle of 0 with itself.
    if (!IsFreeEdge(edge) || edge->low == a || edge->high == a) continue;
    const int far = edge->low == b ? edge->high : edge->low;
    const float angle = AngleBetween3Nodes(model, a, b, far);
    if (angle < best) best = angle;
  }
  return best;
}

// Numbers the free-edge loops, then judges them by kind. On the outer boundary, loop 2, an edge
// answers only for its own two corners; a hole fails as a whole, either for having few edges or
// for one sharp corner.
void PreProcessConnectivity(Model *model) {
  if (!model || model->num_elems <= 0 || !model->edges) return;
  const int ne = model->num_edges;
  // A loop number is at most ne + 1.
  int *counts = QenNew<int>((std::size_t)ne + 2);
  unsigned char *done = QenNew<unsigned char>((std::size_t)ne + 1);
  if (!counts || !done) {
    std::free(counts);
    std::free(done);
    return;
  }
  OrganizeFreeEdgesInLines(model, counts);
  LoopBuckets buckets;
  // Must come after the numbering, which swaps loop numbers at its end; earlier buckets would list
  // the wrong edges.
  BucketEdgesByLoop(model, ne + 1, &buckets);
  for (int i = 0; i < ne; i++) {
    const Edge *edge = model->edges[i];
    if (!edge || edge->loop < 2 || edge->loop > ne + 1 || done[i]) continue;
    const int loop = edge->loop;
    if (loop == 2) {
      if (ComputeFreeEdgeAngle(model, edge->low, edge->high) <= kSplitAngle) ReportSplit(model, i);
      if (ComputeFreeEdgeAngle(model, edge->high, edge->low) <= kSplitAngle) ReportSplit(model, i);
    } else if (counts[loop] < kMinHoleEdges) {
      // The other edges of a small hole are reported when the pass reaches them, so the whole loop
      // need not be failed here.
      ReportSplit(model, i);
    } else if (ComputeFreeEdgeAngle(model, edge->low, edge->high) <= kSplitAngle ||
               ComputeFreeEdgeAngle(model, edge->high, edge->low) <= kSplitAngle) {
      ReportSplit(model, i);
      FailLoop(model, buckets, loop, done);
    }
  }
  std::free(counts);
  std::free(done);
}
