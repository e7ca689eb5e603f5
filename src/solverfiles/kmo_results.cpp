// Element result lines and edge stresses of a KMO file.

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "kmo_read.h"
#include "kmo_reader.h"
#include "linebc.h"
#include "model.h"
#include "qalloc.h"
#include "result.h"

namespace {

// Lines per element group and values per line the reader holds.
enum { GROUP_LINES = 20, LINE_VALUES = 20 };
// Bound that StoreGroup applies, in both directions, to slots 1 and 2 of each point.
const float kStrainLimit = 1000.0f;

// Gathers the consecutive lines of one element until the label changes; each line stands for one
// integration point.
struct Group {
  int label = 0;
  int lines = 0;
  bool overflow = false;
  float values[GROUP_LINES][LINE_VALUES] = {};
  int counts[GROUP_LINES] = {};
};

// Token 0 is the label, so token 1 becomes value 0. Values past the twentieth are dropped quietly,
// but a twenty-first line marks the group, and StoreGroup then refuses all of it.
void AddLine(Group *g, const std::vector<std::string> &tok) {
  if (g->lines == GROUP_LINES) {
    g->overflow = true;
    return;
  }
  int n = 0;
  for (std::size_t t = 1; t < tok.size() && n < LINE_VALUES; ++t, ++n)
    g->values[g->lines][n] = static_cast<float>(QenToReal(tok[t].c_str()));
  g->counts[g->lines] = n;
  ++g->lines;
}

// A NaN fails both comparisons and passes through unchanged.
float Clamp(float v) { return v > kStrainLimit ? kStrainLimit : (v < -kStrainLimit ? -kStrainLimit : v); }

// Reference point and count of points that share its angle.
struct AngleRule {
  int nodes;
  int points;  // 0: any other count
  int reference;
  int n;
};

// The first fitting row wins, so a row for an exact point count must stand before the 0 row of the
// same node count. Six nodes with seven points take the angle of point 6 for all seven; six nodes
// with three points take that of point 1 for the first two.
const AngleRule kAngleRules[] = {
    {3, 0, 0, 1}, {4, 4, 3, 4}, {4, 0, 0, 1}, {6, 7, 6, 7}, {6, 0, 1, 2}, {9, 9, 4, 9}, {9, 0, 3, 4},
};

void FixAngles(Element *el) {
  AngleRule rule = {0, 0, 0, 1};
  for (const AngleRule &r : kAngleRules) {
    if (r.nodes != el->nodes) continue;
    if (r.points == el->num_ips || r.points == 0) {
      rule = r;
      break;
    }
  }
  // With fewer points than the rule needs, the angles stay as read. If no row fits, the default
  // rule copies point 0 onto itself.
  if (el->num_ips <= rule.reference || el->num_ips < rule.n) return;
  float angle = el->ips[rule.reference].slot[5];
  for (int p = 0; p < rule.n; ++p) el->ips[p].slot[5] = angle;
}

// index is the group's position in the file and must lead to an element with the group's label.
int StoreGroup(Model *model, int index, const Group &g) {
  Element *el = ModelElement(model, index);
  if (el == nullptr || el->label != g.label || g.overflow) {
    std::fprintf(stderr, "Bad Element %d reference in KMO.\n", g.label);
    return 1;
  }
  // A single line for a four-node quad is copied to four points, which then all carry the same
  // values.
  bool spread = el->kind == ELEM_QUAD4 && g.lines == 1;
  int points = spread ? 4 : g.lines;
  IntPoint *ips = QenNew<IntPoint>(static_cast<std::size_t>(points));
  // Allocated before the old points are freed, so running out of memory leaves the element as it
  // was.
  if (ips == nullptr) return 4;
  for (int p = 0; p < points; ++p) {
    int line = spread ? 0 : p;
    for (int v = 0; v < g.counts[line]; ++v) ips[p].slot[v] = g.values[line][v];
    ips[p].slot[1] = Clamp(ips[p].slot[1]);
    ips[p].slot[2] = Clamp(ips[p].slot[2]);
  }
  std::free(el->ips);
  std::free(el->sub_results);
  el->sub_results = nullptr;
  el->ips = ips;
  el->num_ips = static_cast<unsigned char>(points);
  el->ip_records = points;
  FixAngles(el);
  return 0;
}

// Lack of memory (4) beats everything; otherwise the first error stays.
int Worse(int code, int now) { return now == 4 || code == 0 ? now : code; }

}  // namespace

int KmoResultsBlock(Model *model, KmoStream *s) {
  int result = 0;
  int index = 0;
  Group g;
  while (KmoNext(s) == QEN_LINE_TEXT) {
    const std::vector<std::string> &tok = KmoTokens(s);
    if (tok.empty()) continue;
    int label = QenToInt(tok[0].c_str());
    if (g.lines > 0 && label != g.label) {
      // The index advances for a refused group too, which keeps the following groups in step with
      // their elements.
      result = Worse(result, StoreGroup(model, ++index, g));
      g = Group();
    }
    g.label = label;
    AddLine(&g, tok);
  }
  // No change of label follows the last group, so it is stored here.
  if (g.lines > 0) result = Worse(result, StoreGroup(model, ++index, g));
  return result;
}

int LoadResultsBlock(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr) return 0;
  KmoStream s = KmoOpen(stream);
  int r = KmoResultsBlock(model, &s);
  return r == 4 ? 1 : r;
}

// Digits, blanks and plus signs pass, and so does an empty string; a minus sign or a decimal point
// does not.
int IsStringPosInt(const char *text) {
  if (text == nullptr) return 0;
  for (; *text; ++text)
    if (!((*text >= '0' && *text <= '9') || *text == ' ' || *text == '+')) return 0;
  return 1;
}

namespace {

// The smaller label goes into the upper 32 bits, so the direction of the edge does not matter: (7,
// 3) and (3, 7) both give 3 * 2^32 + 7.
long long PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<long long>(a) << 32) | static_cast<unsigned int>(b);
}

// The edges of the free-boundary loops by their two end nodes; the first in
// loop order wins.
std::unordered_map<long long, Edge *> LoopEdgeIndex(const BCEdgeLoop *loops) {
  std::unordered_map<long long, Edge *> index;
  for (const BCEdgeLoop *loop = loops; loop; loop = loop->next)
    for (const BCEdgeCell *c = loop->first; c; c = c->next) {
      Edge *ed = c->edge;
      // Edges without an element are left out because TakeLine reads elems[0] unchecked.
      if (ed != nullptr && ed->num_elems >= 1 && ed->elems != nullptr) index.emplace(PairKey(ed->low, ed->high), ed);
    }
  return index;
}

// Without this, sets still marked as taken by an earlier load would turn away the new lines. The
// nodes' stresses need no clearing, as a hit count of 0 makes Receive overwrite them.
void ClearEdgeStresses(Model *model) {
  for (int e = 0; e < model->num_edges; ++e) {
    Edge *ed = model->edges[e];
    if (ed != nullptr) for (EdgeStressSet &set : ed->stress) set = EdgeStressSet();
  }
  for (int n = 0; n < model->num_nodes && model->nodes; ++n)
    if (model->nodes[n] != nullptr) model->nodes[n]->edge_stress_hits = 0;
}

bool PositionToken(const std::string &tok, int limit, int *out) {
  if (!IsStringPosInt(tok.c_str())) return false;
  *out = QenToInt(tok.c_str());
  return *out >= 1 && *out <= limit;
}

// The first line is stored and each later one is averaged with the value so far: 10, 20, 40 give
// 10, 15, 27.5, so the last line weighs most.
void Receive(Node *nd, const float *values) {
  for (int k = 0; k < 6; ++k)
    nd->edge_stress[k] = nd->edge_stress_hits == 0 ? values[k] : (nd->edge_stress[k] + values[k]) * 0.5f;
  ++nd->edge_stress_hits;
}

void TakeLine(Model *model, const std::unordered_map<long long, Edge *> &index,
              const std::vector<std::string> &tok) {
  int elem = 0, n1 = 0, n2 = 0;
  if (tok.size() < 9 || !PositionToken(tok[0], model->num_elems, &elem) ||
      !PositionToken(tok[1], model->num_nodes, &n1) || !PositionToken(tok[2], model->num_nodes, &n2))
    return;
  auto it = index.find(PairKey(n1, n2));
  // Only lines given for the edge's first element count.
  if (it == index.end() || it->second->elems[0] != elem) return;
  Edge *ed = it->second;
  // A line from the low node tries the first set first, from the high node the
  // second; the first set goes to the line's first node, the second to its second.
  int first = n1 == ed->low ? 0 : 1;
  int set = -1;
  if (!ed->stress[first].taken) set = first;
  else if (!ed->stress[1 - first].taken) set = 1 - first;
  // Both sets are taken. Of three lines "3 7" on an edge with low node 3, the first fills set 0
  // for node 3, the second set 1 for node 7, and the third is dropped.
  if (set < 0) return;
  float values[6];
  for (int k = 0; k < 6; ++k) values[k] = static_cast<float>(QenToReal(tok[3 + k].c_str()));
  for (int k = 0; k < 6; ++k) ed->stress[set].s[k] = values[k];
  ed->stress[set].taken = 1;
  int receiver = set == 0 ? n1 : n2;
  Node *nd = ModelNode(model, receiver);
  if (nd != nullptr) Receive(nd, values);
}

}  // namespace

int KmoEdgeStresses(Model *model, KmoStream *s) {
  if (model->edges == nullptr || model->num_edges < 1) {
    KmoPassBlock(s);  // the lines are left to no other step
    return 0;
  }
  ClearEdgeStresses(model);
  BCEdgeLoop *loops = BCGenerateAllEdgeLists(model);
  // The index borrows its edges from the loop cells, so the loops are kept until the last line is
  // taken.
  std::unordered_map<long long, Edge *> index = LoopEdgeIndex(loops);
  while (KmoNext(s) == QEN_LINE_TEXT) TakeLine(model, index, KmoTokens(s));
  BCDestroyAllEdgeLists(loops);
  return 0;
}

// Without edges nothing is read, whereas KmoEdgeStresses would pass over the block.
int LoadEdgeStresses(Model *model, std::FILE *stream) {
  if (model == nullptr || stream == nullptr || model->edges == nullptr || model->num_edges < 1) return 0;
  KmoStream s = KmoOpen(stream);
  return KmoEdgeStresses(model, &s);
}
