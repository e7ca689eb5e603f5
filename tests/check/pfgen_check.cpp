// Parses the profile file and "testlin.lin" and checks their structure.
#include "pfgen_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "connectivity.h"
#include "model.h"
#include "nastran.h"
#include "profile_landing.h"
#include "profile_records.h"

namespace pfcheck {
namespace {

// Largest distance at which two points count as the same. Six decimals round by at most 5e-7 and a
// float near 1000 has steps of about 6e-5, so both stay within it.
constexpr float kContinuity = 1e-4f;

// Binary mode keeps a carriage return in the line, where the exact format checks then refuse it.
// An empty file succeeds with no lines, and a line end at the very end of the file adds no empty
// line.
bool ReadLines(const std::string &path, std::vector<std::string> *lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) {
      lines->push_back(text.substr(at) + "\x01");  // marks a missing line end
      break;
    }
    lines->push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return true;
}

// A number as "%f" writes it: optional minus, digits, a point, six digits.
bool FixedToken(const std::string &t) {
  std::size_t i = t[0] == '-' ? 1 : 0, dot = t.find('.');
  // For "-1.500000" the point is at 2 and the size is 9 = 2 + 7. Words such as "nan" fail for want
  // of a point, and a second point fails in the digit loop.
  if (dot == std::string::npos || dot == i || t.size() != dot + 7) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (k != dot && (t[k] < '0' || t[k] > '9')) return false;
  return true;
}

bool IntToken(const std::string &t) {
  std::size_t i = t[0] == '-' ? 1 : 0;
  if (t.size() == i) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  return true;
}

// Blank-separated tokens of a line that must end in exactly one blank.
bool Tokens(const std::string &line, std::vector<std::string> *out) {
  out->clear();
  // The length test comes first because the last two characters are looked at. As the line is
  // known to end in a blank, the search below finds one for each token: "7 3 " gives "7" and "3".
  // A leading or doubled blank shows up as an empty token and is refused.
  if (line.size() < 2 || line.back() != ' ' || line[line.size() - 2] == ' ') return false;
  std::size_t at = 0;
  while (at < line.size() - 1) {
    std::size_t sp = line.find(' ', at);
    if (sp == at) return false;
    out->push_back(line.substr(at, sp - at));
    at = sp + 1;
  }
  return true;
}

// Hands out the lines after the header one at a time, checked for field count and number format.
// The first failure is added to the errors under the line just read and returned as false, on
// which the caller must stop. The lines are held by reference and have to outlive the reader.
class ProfileReader {
 public:
  ProfileReader(const std::vector<std::string> &lines, Errors *err) : lines_(lines), err_(err) {}
  bool Floats(int n, float *out) {
    std::vector<std::string> t;
    if (!Next(&t)) return false;
    if (static_cast<int>(t.size()) != n) return Fail("expected " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
      if (!FixedToken(t[i])) return Fail("not a %f number: " + t[i]);
      out[i] = std::strtof(t[i].c_str(), nullptr);
    }
    return true;
  }
  bool Ints(int n, int *out) {
    std::vector<std::string> t;
    if (!Next(&t)) return false;
    if (static_cast<int>(t.size()) != n) return Fail("expected " + std::to_string(n) + " integers");
    for (int i = 0; i < n; ++i) {
      if (!IntToken(t[i])) return Fail("not an integer: " + t[i]);
      out[i] = std::atoi(t[i].c_str());
    }
    return true;
  }
  bool AtEnd() const { return at_ >= lines_.size(); }
  int Line() const { return static_cast<int>(at_); }  // 1-based number of the line just read

 private:
  bool Next(std::vector<std::string> *t) {
    if (at_ >= lines_.size()) return Fail("file ends inside a profile");
    const std::string &line = lines_[at_++];
    if (!Tokens(line, t)) return Fail("line not of blank-separated fields ending in one blank");
    return true;
  }
  bool Fail(const std::string &what) {
    err_->Add("profile file", Line(), what);
    return false;
  }
  const std::vector<std::string> &lines_;
  Errors *err_;
  // Skips the four header lines, which ParseProfileFile checks itself. Being the count of lines
  // consumed, it is also the number of the last line read: after the first Next it is 5.
  std::size_t at_ = 4;
};

// A profile is one line with label and arc count, six vector lines, a line with the segment count,
// and two lines per segment. On false the profile is only partly filled. The range and centre
// tests add no error of their own; the caller reports the profile as a whole.
bool ReadProfile(ProfileReader *r, Prof *p) {
  int head[2], count = 0;
  if (!r->Ints(2, head)) return false;
  p->line = r->Line();
  p->label = head[0];
  p->arcs = head[1];
  float *vectors[] = {p->start, p->end, p->dir, p->axis, p->vertical, p->normal};
  for (float *v : vectors)
    if (!r->Floats(3, v)) return false;
  if (!r->Ints(1, &count)) return false;
  // A profile without segments is refused, so later checks get at least one.
  if (count < 1 || count > 100000) return false;
  for (int i = 0; i < count; ++i) {
    Seg s{};
    float ends[6], arc[4];
    if (!r->Floats(6, ends) || !r->Floats(4, arc)) return false;
    for (int k = 0; k < 3; ++k) {
      s.a[k] = ends[k];
      s.b[k] = ends[3 + k];
      s.centre[k] = arc[1 + k];
    }
    s.radius = arc[0];
    // Radius -1 marks a straight segment, whose centre must then be written as zeros. The exact
    // comparison works because "-1.000000" converts to exactly -1.
    s.arc = arc[0] != -1.0f;
    if (!s.arc && (arc[1] != 0.0f || arc[2] != 0.0f || arc[3] != 0.0f)) return false;
    p->segs.push_back(s);
  }
  return true;
}

// The blank at the end of each line is part of the text, as the comparison is exact.
const char *const kHeader[3] = {
    "All the nodes in the original Binder mesh MUST be offset in Z by the offset value ",
    "positive for upward movement, negative for downward movement ",
    "for all the nodes, use: Zcoord += z_part_offset ",
};

// A differing header text is reported but reading goes on, while a bad offset line or profile
// stops it. Profiles read before the bad one stay in the output.
bool ParseProfileFile(const std::string &path, float *offset, std::vector<Prof> *out, Errors *err) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) {
    err->Add(path, 0, "cannot be read");
    return false;
  }
  if (lines.size() < 4) {
    err->Add("profile file", static_cast<int>(lines.size()), "shorter than its header");
    return false;
  }
  for (int i = 0; i < 3; ++i)
    if (lines[i] != kHeader[i]) err->Add("profile file", i + 1, "header line differs");
  const std::string prefix = "Offset value to be used = ";
  std::vector<std::string> t;
  if (lines[3].rfind(prefix, 0) != 0 || !Tokens(lines[3].substr(prefix.size()), &t) || t.size() != 1 ||
      !FixedToken(t[0])) {
    err->Add("profile file", 4, "not the offset line");
    return false;
  }
  *offset = std::strtof(t[0].c_str(), nullptr);
  ProfileReader r(lines, err);
  while (!r.AtEnd()) {
    Prof p{};
    if (!ReadProfile(&r, &p)) {
      err->Add("profile file", r.Line(), "profile cannot be parsed");
      return false;
    }
    out->push_back(p);
  }
  return true;
}

float Dist(const float *a, const float *b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void CheckProfile(const Prof &p, Errors *err) {
  std::vector<std::string> faults;
  CheckChainStructure(p, &faults);
  CheckChainDirection(p, &faults);
  err->Profile(p, faults);
}

// One LINE record. Entry i of texts and of points come from the same coordinate line: the text
// serves for exact comparison, the numbers for distances.
struct LinRecord {
  int line;
  int number;
  std::vector<std::string> texts;  // coordinate lines as written
  std::vector<std::array<float, 3>> points;
};

bool CoordinateLine(const std::string &line, std::array<float, 3> *p) {
  // Three fields of 20 characters and a closing blank make 61. A field such as "
  // 1.250000000E+02" has its point at index 6 and its E at 16.
  if (line.size() != 61 || line.back() != ' ') return false;
  for (int k = 0; k < 3; ++k) {
    std::string field = line.substr(20 * k, 20);
    if (field.compare(0, 4, "    ") != 0 || field[6] != '.' || field[16] != 'E') return false;
    char *end = nullptr;
    (*p)[k] = std::strtof(field.c_str(), &end);
    // The number must fill the field to its end, so stray characters after it are refused.
    if (end != field.c_str() + 20) return false;
  }
  return true;
}

// "LINE%7i ": blanks, then digits, in the seven columns.
bool RecordLine(const std::string &line) {
  // The caller has already matched "LINE"; 4 + 7 + 1 characters make 12. In "LINE     12 " the
  // blanks end at index 9 and the digits take 9 and 10. All blanks, or a blank after a digit,
  // fail.
  if (line.size() != 12 || line[11] != ' ') return false;
  std::size_t k = 4;
  while (k < 11 && line[k] == ' ') ++k;
  if (k == 11) return false;
  for (; k < 11; ++k)
    if (line[k] < '0' || line[k] > '9') return false;
  return true;
}

// Coordinate lines belong to the latest LINE record, so one before the first record is an error.
// The first bad line ends the reading. A file with nothing after its two header lines passes here
// with no records.
bool ParseLineFile(const std::string &path, std::vector<LinRecord> *out, Errors *err) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) {
    err->Add(path, 0, "cannot be read");
    return false;
  }
  if (lines.size() < 2 || lines[0] != "TOLV DATA (LARGE FORMAT) " || lines[1] != "PART GEOMET ") {
    err->Add("line file", 1, "header differs");
    return false;
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    const int n = static_cast<int>(i) + 1;
    if (line.rfind("LINE", 0) == 0) {
      if (!RecordLine(line)) {
        err->Add("line file", n, "not a LINE%7i record line");
        return false;
      }
      out->push_back({n, std::atoi(line.c_str() + 4), {}, {}});
      continue;
    }
    std::array<float, 3> p{};
    if (out->empty() || !CoordinateLine(line, &p)) {
      err->Add("line file", n, "not a coordinate line");
      return false;
    }
    out->back().texts.push_back(line);
    out->back().points.push_back(p);
  }
  return true;
}

// Points of a profile's polyline: every segment's start, the samples and
// end of each sampled arc, the last segment's end.
std::size_t PolylineSize(const Prof &p) {
  // Starts at 1 for the last segment's end. Line, arc, line gives 1 + 1 + 8 + 1 = 11 points; an
  // arc with a radius under 0.001 counts like a straight segment.
  std::size_t n = 1;
  for (const Seg &s : p.segs) n += s.arc && s.radius >= 0.001f ? 8 : 1;
  return n;
}

void CheckLineFile(const std::vector<LinRecord> &recs, const std::vector<Prof> &profiles, Report *report,
                   Errors *err) {
  const std::size_t c = profiles.size();
  if (recs.size() < c) {
    err->Add("line file", 0, "fewer records than profiles");
    return;
  }
  // The file holds single-point records first and then one polyline per profile, in profile order.
  // A single profile of 11 points thus makes 12 records, 11 of them single points.
  const std::size_t points = recs.size() - c;
  report->line_points = static_cast<int>(points);
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (recs[i].number != static_cast<int>(i) + 1) err->Add("line file", recs[i].line, "record out of sequence");
  std::vector<const std::string *> singles;
  for (std::size_t i = 0; i < points; ++i) {
    if (recs[i].texts.size() != 1) err->Add("line file", recs[i].line, "single-point record without one point");
    for (const std::string &t : recs[i].texts) singles.push_back(&t);
  }
  std::size_t at = 0;
  for (std::size_t k = 0; k < c; ++k) {
    const LinRecord &r = recs[points + k];
    const Prof &p = profiles[k];
    if (r.texts.size() != PolylineSize(p))
      err->Add("line file", r.line, "polyline of profile " + std::to_string(p.label) + " has " +
                                        std::to_string(r.texts.size()) + " points, not " +
                                        std::to_string(PolylineSize(p)));
    // The position runs on from one profile to the next, so the polylines together must repeat the
    // single points text for text. After a mismatch the two no longer line up, and checking stops.
    for (const std::string &t : r.texts)
      if (at >= singles.size() || *singles[at++] != t) {
        err->Add("line file", r.line, "polyline does not repeat the single points in order");
        return;
      }
    if (!r.points.empty() &&
        (Dist(r.points.front().data(), p.start) > kContinuity || Dist(r.points.back().data(), p.end) > kContinuity))
      err->Add("line file", r.line, "polyline does not run from the profile's start to its end");
  }
  if (at != singles.size()) err->Add("line file", 0, "single points left over after the polylines");
}

// Labels and first coordinates of the nodes on the outer boundary, taken
// by pfgen's own rule: the longest free-edge loop.
bool OuterBoundary(Model *m, std::map<int, std::array<float, 3>> *out) {
  OrganizeFreeEdgesInLines(m, nullptr);
  for (int id : OuterBoundaryNodes(m)) {
    // Boundary ids number the nodes within the model, whereas profiles carry labels, so the map is
    // keyed by label.
    const Node *node = ModelNode(m, id);
    (*out)[node->label] = {node->coord[0][0], node->coord[0][1], node->coord[0][2]};
  }
  return !out->empty();
}

// Compares both ways with different weight: a profile whose label is not on the outer boundary, or
// which starts away from its node, is an error, while a boundary node without a profile is only
// listed in the report. The part is destroyed on both ways out.
void CheckStartNodes(const std::string &part_nas, const std::vector<Prof> &profiles, Report *report, Errors *err) {
  Model *part = LoadNASFile(part_nas.c_str(), nullptr);
  std::map<int, std::array<float, 3>> outer;
  if (!part || !OuterBoundary(part, &outer)) {
    err->Add(part_nas, 0, "part mesh without an outer boundary");
    if (part) DestroyModel(part);
    return;
  }
  report->boundary_nodes = static_cast<int>(outer.size());
  std::set<int> started;
  for (const Prof &p : profiles) started.insert(p.label);
  for (const auto &node : outer)
    if (!started.count(node.first)) report->without_profile.push_back(node.first);
  for (const Prof &p : profiles) {
    auto it = outer.find(p.label);
    if (it == outer.end()) err->Add("profile file", p.line, "label " + std::to_string(p.label) + " is no outer-boundary node");
    else if (Dist(it->second.data(), p.start) > kContinuity)
      err->Add("profile file", p.line, "profile " + std::to_string(p.label) + " does not start at its node");
  }
  DestroyModel(part);
}

// pfgen writes no such profile: the first one fails the file, named with
// how many there are.
void CheckArcsOnTheirCircles(const std::vector<Prof> &profiles, const Report &report, Errors *err) {
  // The report must already hold this count, so CheckOutputs calls this after MeasureProfiles.
  if (report.arcs_off_circle == 0) return;
  for (const Prof &p : profiles)
    if (!ArcsOnTheirCircles(p)) {
      err->Profile(p, "an arc whose ends are off its circle, the first of " + std::to_string(report.arcs_off_circle) +
                          " such profiles");
      return;
    }
}

}  // namespace

// Without a readable profile file nothing else is checked. A line file that cannot be parsed skips
// only its own comparison, and an empty part path skips the start nodes. Landings are checked
// either way, against the binder mesh if one is given and otherwise against a level. The result is
// true only if the report holds no error at all, including those it held before the call.
bool CheckOutputs(const Inputs &in, Report *report) {
  Errors err{&report->errors};
  std::vector<Prof> profiles;
  if (ParseProfileFile(in.profile_file, &report->offset, &profiles, &err)) {
    report->profiles = static_cast<int>(profiles.size());
    if (profiles.empty()) err.Add("profile file", 4, "no profile after the header");
    for (const Prof &p : profiles) CheckProfile(p, &err);
    MeasureProfiles(profiles, report);
    CheckArcsOnTheirCircles(profiles, *report, &err);
    std::vector<LinRecord> recs;
    if (ParseLineFile(in.line_file, &recs, &err)) CheckLineFile(recs, profiles, report, &err);
    if (!in.part_nas.empty()) CheckStartNodes(in.part_nas, profiles, report, &err);
    if (!in.binder_nas.empty())
      CheckLandingsOnBinder(in.binder_nas, profiles, report, &err);
    else
      CheckLandingsOnLevel(profiles, report, &err);
  }
  return report->errors.empty();
}

}  // namespace pfcheck
