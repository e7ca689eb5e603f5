#include "thickmod_case.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "dyna_test_util.h"
#include "kmi_text.h"

std::string ThickmodCase::Text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

ThickmodCase::ThickmodCase(const std::string &variant) : in(dir.dir.string()) {
  const std::string base = variant.find('/') == std::string::npos
                               ? std::string(QEN_EXAMPLES) + "/" + variant + "/QEN_blank_est"
                               : DataPath(variant);
  dir.Write("QEN_blank_est.dyn", Text(base + ".dyn"));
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
  for (std::size_t i = 2; i + 2 < lines.size() + 0 && lines[i].compare(0, 4, "LINE") == 0; i += 3) {
    Edge e;
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> v = Numbers(lines[i + 1 + static_cast<std::size_t>(k)]);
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
    while (!used[j]) {
      used[j] = true;
      const Edge &e = edges[j];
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

// The thickness values of the copy's thickness lines that are not 0.0 (the
// nodes of the punch).
std::vector<double> PunchThicknesses(const std::string &copy) {
  std::istringstream in(copy);
  std::vector<double> out;
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 14 || l[3] != '.' || l[13] != 'E') continue;
    const std::vector<double> v = Numbers(l);
    for (std::size_t k = 0; k < 4 && k < v.size(); ++k)
      if (v[k] != 0.0) out.push_back(v[k]);
  }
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
    for (int k = 1; k + 1 < e.node_count; ++k) {
      const double u[3] = {p[k]->x - p[0]->x, p[k]->y - p[0]->y, p[k]->z - p[0]->z};
      const double v[3] = {p[k + 1]->x - p[0]->x, p[k + 1]->y - p[0]->y, p[k + 1]->z - p[0]->z};
      const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      area += 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
  }
  return area;
}
