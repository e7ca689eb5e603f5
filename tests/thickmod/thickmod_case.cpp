/*
 * Sets up the working directory of one test case and turns what the program leaves there into
 * numbers the tests can compare. The constructor writes the deck and its mesh, so it has to run
 * before the converter or the program. The outline text then goes through ReadOutline, and the
 * thickness copy through CopyCards, whose cards PunchThicknesses filters. SelectedArea measures
 * the input mesh, as a reference for the outline's areas. Badly formed cards are reported as test
 * failures during parsing, while the values read are still returned.
 */
#include "thickmod_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "dyna_test_util.h"
#include "kmi_text.h"

// Binary mode keeps line ends as they are, so texts compare byte for byte. A file that cannot be
// opened gives an empty string.
std::string ThickmodCase::Text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

ThickmodCase::ThickmodCase(const std::string &variant) : in(dir.dir.string()) {
  // A name without a slash is an examples directory: "thickmod" gives
  // QEN_EXAMPLES/thickmod/QEN_blank_est. One with a slash is a path stem in the test data.
  const std::string base = variant.find('/') == std::string::npos
                               ? std::string(QEN_EXAMPLES) + "/" + variant + "/QEN_blank_est"
                               : DataPath(variant);
  dir.Write("QEN_blank_est.dyn", Text(base + ".dyn"));
  // Only the deck is renamed. The mesh keeps its own name, for example cup_plain_mesh.mod, and
  // tests read it back under that name.
  const std::string mesh = base.substr(base.find_last_of('/') + 1) + "_mesh.mod";
  dir.Write(mesh, Text(base + "_mesh.mod"));
}

LinOutline ReadOutline(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  struct Edge {
    std::string key[2];
    double x[2], y[2];
  };
  std::vector<Edge> edges;
  // Two header lines come first, then three lines an edge: LINE and its two points. A block cut
  // short at the end is not read.
  for (std::size_t i = 2; i + 2 < lines.size() + 0 && lines[i].compare(0, 4, "LINE") == 0; i += 3) {
    Edge e;
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> v = Numbers(lines[i + 1 + static_cast<std::size_t>(k)]);
      // The point's whole line is the key, so edges join only where their texts agree exactly,
      // without a tolerance.
      e.key[k] = lines[i + 1 + static_cast<std::size_t>(k)];
      e.x[k] = v.at(0);
      e.y[k] = v.at(1);
    }
    edges.push_back(e);
  }
  LinOutline o;
  std::multimap<std::string, std::size_t> at;
  for (std::size_t j = 0; j < edges.size(); ++j)
    for (int k = 0; k < 2; ++k) {
      at.emplace(edges[j].key[k], j);
      o.lo[0] = std::min(o.lo[0], edges[j].x[k]);
      o.lo[1] = std::min(o.lo[1], edges[j].y[k]);
      o.hi[0] = std::max(o.hi[0], edges[j].x[k]);
      o.hi[1] = std::max(o.hi[1], edges[j].y[k]);
    }
  std::vector<bool> used(edges.size(), false);
  for (std::size_t s = 0; s < edges.size(); ++s) {
    if (used[s]) continue;
    double twice = 0.0;
    std::size_t j = s;
    int from = 0;
    // Follows unused edges from point to point; when none continues from the end, j stays on a
    // used edge and the walk stops.
    while (!used[j]) {
      used[j] = true;
      const Edge &e = edges[j];
      // Shoelace term in walking direction, whichever way the edge was written. A unit square from
      // the origin sums 0 + 1 + 1 + 0 = 2, hence area 1.
      twice += e.x[from] * e.y[1 - from] - e.x[1 - from] * e.y[from];
      const std::string &end = e.key[1 - from];
      auto range = at.equal_range(end);
      for (auto it = range.first; it != range.second; ++it)
        if (!used[it->second]) {
          j = it->second;
          from = edges[j].key[0] == end ? 0 : 1;
          break;
        }
    }
    o.loop_areas.push_back(std::fabs(twice) / 2.0);
  }
  return o;
}

namespace {

bool IsBlankText(const std::string &text) { return text.find_first_not_of(" \t") == std::string::npos; }

// A field of a card as a reader of fixed fields takes it (a Fortran E16.0
// read): blank, or one finite number filling the field's text.
bool FieldValue(const std::string &field, double *value) {
  *value = 0.0;
  if (IsBlankText(field)) return true;
  const std::size_t a = field.find_first_not_of(' '), b = field.find_last_not_of(' ');
  const std::string text = field.substr(a, b - a + 1);
  char *end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text, so "1.0 2.0" in one field fails; strtod also
  // accepts inf and nan, which isfinite rejects.
  return end == text.c_str() + text.size() && std::isfinite(*value);
}

// One card read by its fields of the width; the line's numbers split at
// blanks must be the same (a value filling its field would run into the
// next one there).
std::vector<double> FixedCard(const std::string &line, std::size_t width, int line_number) {
  // Blank fields stay in fields as 0.0 to hold their column positions, but are left out of
  // nonblank, since splitting at blanks cannot see them.
  std::vector<double> fields, nonblank;
  for (std::size_t at = 0; at < line.size(); at += width) {
    const std::string field = line.substr(at, width);
    double v = 0.0;
    if (!FieldValue(field, &v)) ADD_FAILURE() << "line " << line_number << ": field \"" << field << "\"";
    fields.push_back(v);
    if (!IsBlankText(field)) nonblank.push_back(v);
  }
  std::vector<double> split;
  std::istringstream tokens(line);
  for (std::string token; tokens >> token;) {
    double v = 0.0;
    // NaN equals nothing, itself included, so an unreadable token makes the comparison below fail.
    split.push_back(FieldValue(token, &v) ? v : std::nan(""));
  }
  EXPECT_EQ(split, nonblank) << "line " << line_number << " split at blanks: " << line;
  return fields;
}

}  // namespace

std::vector<std::vector<double>> CopyCards(const std::string &copy) {
  std::istringstream in(copy);
  std::vector<std::vector<double>> cards;
  std::size_t width = 16;
  int per_element = 0;  // lines of an element: the element line and its cards
  int at = 0;           // the line of the element in hand
  int number = 0;
  for (std::string l; std::getline(in, l);) {
    ++number;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty() && l[0] == '*') {
      const bool thickness = l.compare(0, 24, "*ELEMENT_SHELL_THICKNESS") == 0 || l.compare(0, 19, "*ELEMENT_SHELL_MCID") == 0;
      // With _OFFSET an element takes three lines, otherwise two; zero makes the lines of other
      // keywords be skipped.
      per_element = thickness ? (l.find("_OFFSET") != std::string::npos ? 3 : 2) : 0;
      width = l.find('+') != std::string::npos ? 20 : 16;
      at = 0;
      continue;
    }
    if (per_element == 0 || (!l.empty() && l[0] == '$') || IsBlankText(l)) continue;
    if (at == 1) cards.push_back(FixedCard(l, width, number));
    // With three lines an element, at runs 0, 1, 2, 0, and the card at 1 holds the thicknesses.
    at = (at + 1) % per_element;
  }
  return cards;
}

// The thickness values of the copy's thickness cards that are not 0.0 (the
// nodes of the punch).
std::vector<double> PunchThicknesses(const std::string &copy) {
  std::vector<double> out;
  for (const std::vector<double> &card : CopyCards(copy))
    for (std::size_t k = 0; k < 4 && k < card.size(); ++k)
      if (card[k] != 0.0) out.push_back(card[k]);
  return out;
}

// Surface area of the selected elements of a read job.
double SelectedArea(const Dyna *d) {
  double area = 0.0;
  const MeshTable *et = d->element_table;
  for (int i = 0; et && i < et->count; ++i) {
    const DynaElement &e = et->elements[i];
    if (!e.selected) continue;
    const DynaNode *p[4];
    for (int k = 0; k < e.node_count; ++k) p[k] = NodeById(d, e.nodes[k]);
    // Fans out from corner 0: a quadrilateral gives triangles 0-1-2 and 0-2-3, a triangle just
    // one. Half the cross product's length is each area, so winding does not matter.
    for (int k = 1; k + 1 < e.node_count; ++k) {
      const double u[3] = {p[k]->x - p[0]->x, p[k]->y - p[0]->y, p[k]->z - p[0]->z};
      const double v[3] = {p[k + 1]->x - p[0]->x, p[k + 1]->y - p[0]->y, p[k + 1]->z - p[0]->z};
      const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      area += 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
  }
  return area;
}
