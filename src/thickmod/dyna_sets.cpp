// Part sets: every *SET_PART keyword of the deck is kept; the punch's set is
// the one of its block that no other set of the block adds, and its parts
// are what that set names, through the sets it adds.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dyna_idtree.h"
#include "dyna_internal.h"

namespace {

const char kFormsRead[] =
    "thickmod reads *SET_PART, *SET_PART_LIST, *SET_PART_LIST_GENERATE, *SET_PART_LIST_GENERATE_INCREMENT and "
    "*SET_PART_ADD";

// The keyword without a _TITLE option.
std::string WithoutTitle(const std::string &name) {
  return EndsWith(name, "_TITLE") ? name.substr(0, name.size() - 6) : name;
}

int FormOf(const std::string &keyword) {
  const std::string k = WithoutTitle(keyword);
  if (SameKeyword(k, "*SET_PART") || SameKeyword(k, "*SET_PART_LIST")) return DYNA_SET_LIST;
  if (SameKeyword(k, "*SET_PART_LIST_GENERATE")) return DYNA_SET_GENERATE;
  if (SameKeyword(k, "*SET_PART_LIST_GENERATE_INCREMENT")) return DYNA_SET_INCREMENT;
  if (SameKeyword(k, "*SET_PART_ADD")) return DYNA_SET_ADD;
  return DYNA_SET_NOT_READ;
}

// A fault of the punch's sets: 66 with the line; text as the console
// shows it, its names and words escaped and cut.
int SetFault(Dyna *dyna, const char *file, int line, const std::string &text) {
  DynaFault &f = dyna->fault;
  f.line = line;
  SetFaultField(f.file, sizeof f.file, file ? file : "");
  SetShownField(f.text, sizeof f.text, text);
  return DYNA_PART_SET_NOT_READ;
}

// A set's keyword as the console shows it.
std::string Shown(const DynaPartSet &set) { return ConsoleTextOfKept(set.keyword, set.keyword_bytes); }

// The values of the set's cards by its form: part ids, (first, last)
// pairs, (first, last, step) triples or set ids. 0, 55 (a value that is
// no whole number: text and line in bad) or 66 (an increment's triple
// that names no range).
int SetValues(Dyna *dyna, DeckReader &r, DynaPartSet *set, std::vector<int> *values, std::string *bad,
              int *badLine) {
  while (NextListCard(r, false)) {
    std::vector<long long> numbers;
    // Only an increment may be written with a sign.
    if (!CardNumbers(r.line, set->kind == DYNA_SET_INCREMENT, &numbers, bad)) {
      *badLine = r.line_number;
      return DYNA_NOT_A_NUMBER;
    }
    if (set->kind == DYNA_SET_INCREMENT) {
      // One or more BEG, END, INC triples a card; zeros pad it, up to the
      // card's last field.
      for (std::size_t k = 0; k < numbers.size(); k += 3) {
        const bool whole = k + 2 < numbers.size();
        const long long beg = numbers[k], end = k + 1 < numbers.size() ? numbers[k + 1] : 0,
                        inc = whole ? numbers[k + 2] : 0;
        if (beg == 0 && end == 0 && inc == 0) continue;
        if (!whole || inc == 0 || beg <= 0 || end <= 0)
          return SetFault(dyna, r.name, r.line_number,
                          "the card of the punch's " + Shown(*set) + " " + std::to_string(set->id) +
                              " holds no range BEG, END, INC (ids above 0, an increment not 0): \"" +
                              ConsoleText(TrimBlanks(r.line)) + "\"");
        // The ids from BEG towards END by the step, whichever way it runs.
        const long long step = inc < 0 ? -inc : inc;
        const long long lo = std::min(beg, end), hi = std::max(beg, end);
        const long long first = beg <= end ? beg : beg - (beg - lo) / step * step;
        const long long last = beg <= end ? beg + (hi - beg) / step * step : beg;
        values->push_back(static_cast<int>(first));
        values->push_back(static_cast<int>(last));
        values->push_back(static_cast<int>(std::min<long long>(step, INT_MAX)));
      }
      continue;
    }
    // Zeros pad the other forms' cards and name nothing.
    for (const long long v : numbers)
      if (v != 0) values->push_back(static_cast<int>(v));
  }
  if (set->kind == DYNA_SET_GENERATE) {
    // Pairs of first and last id, in either order; an unpaired last value names no range.
    std::vector<int> ranges;
    for (std::size_t k = 0; k + 1 < values->size(); k += 2) {
      ranges.push_back(std::min((*values)[k], (*values)[k + 1]));
      ranges.push_back(std::max((*values)[k], (*values)[k + 1]));
      ranges.push_back(1);
    }
    values->swap(ranges);
  }
  return 0;
}

// 41 for a part set of the target after one of its parts, with the lines
// for the message.
int PartSetAfterPart(Dyna *dyna, const DynaPartList *had, const DeckReader &r) {
  DynaFault &f = dyna->fault;
  f.line = r.line_number;
  SetFaultField(f.file, sizeof f.file, r.name);
  std::snprintf(f.text, sizeof f.text,
                "PART_SET_AFTER_PART: the punch's *SET_PART_LIST follows its *PART on line %d; put the set first",
                had->part_line);
  return DYNA_TWO_PART_SETS;
}

// The deck's sets by id: record indices in id order, within an id the
// punch block's first and then deck order; the first of an id's group is
// the set the id names.
struct SetsById {
  const DynaPartSetTable *table;
  std::vector<int> order;
};

SetsById IndexSets(const DynaPartSetTable *t, int target) {
  SetsById s{t, std::vector<int>(static_cast<std::size_t>(t->count))};
  for (int i = 0; i < t->count; ++i) s.order[static_cast<std::size_t>(i)] = i;
  std::sort(s.order.begin(), s.order.end(), [t, target](int a, int b) {
    const DynaPartSet &x = t->records[a], &y = t->records[b];
    if (x.id != y.id) return x.id < y.id;
    const bool px = x.tool_class == target, py = y.tool_class == target;
    return px != py ? px : a < b;
  });
  return s;
}

// The places in order of the sets of the id: [first, end), empty when none.
std::pair<std::size_t, std::size_t> SetGroup(const SetsById &s, int id) {
  const DynaPartSet *r = s.table->records;
  const auto lo = std::lower_bound(s.order.begin(), s.order.end(), id, [r](int i, int v) { return r[i].id < v; });
  const auto hi = std::upper_bound(lo, s.order.end(), id, [r](int v, int i) { return v < r[i].id; });
  return {static_cast<std::size_t>(lo - s.order.begin()), static_cast<std::size_t>(hi - s.order.begin())};
}

// What a set names, in an order of its own: ids each once, ranges sorted.
std::vector<int> Contents(const DynaPartSet &s) {
  std::vector<int> v(s.values, s.values + s.count);
  if (s.kind == DYNA_SET_LIST || s.kind == DYNA_SET_ADD) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }
  std::vector<std::array<int, 3>> triples;
  for (std::size_t k = 0; k + 2 < v.size(); k += 3) triples.push_back({v[k], v[k + 1], v[k + 2]});
  std::sort(triples.begin(), triples.end());
  triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
  v.clear();
  for (const auto &t : triples) v.insert(v.end(), t.begin(), t.end());
  return v;
}

// What the set names, with the sets it adds: part ids and range triples.
struct Named {
  std::vector<int> ids, ranges;
};

// The places in order of one id's definitions.
using Group = std::pair<std::size_t, std::size_t>;

const char kUndefined[] = ", which no *SET_PART keyword of the files read defines";

// What a set names as one set of ids: runs of consecutive ids and the
// ranges with a step above 1 as written, each sorted, the runs that touch
// merged, the ranges once.
struct IdSet {
  std::vector<std::pair<long long, long long>> runs;
  std::vector<std::array<int, 3>> steps;
  bool operator==(const IdSet &o) const { return runs == o.runs && steps == o.steps; }
};

// The ids of the trees written out.
IdSet Written(const IdForest &f, IdTrees t) {
  std::vector<IdKey> keys;
  IdTreeKeys(f, t.runs, &keys);
  IdSet s;
  for (const IdKey &k : keys) s.runs.push_back({k.lo, k.hi});
  keys.clear();
  IdTreeKeys(f, t.steps, &keys);
  for (const IdKey &k : keys) s.steps.push_back({static_cast<int>(k.lo), static_cast<int>(k.hi), k.step});
  return s;
}

void Settle(IdSet *s) {
  std::sort(s->runs.begin(), s->runs.end());
  std::size_t kept = 0;
  for (const auto &run : s->runs) {
    if (kept > 0 && run.first <= s->runs[kept - 1].second + 1) {
      s->runs[kept - 1].second = std::max(s->runs[kept - 1].second, run.second);
    } else {
      s->runs[kept++] = run;
    }
  }
  s->runs.resize(kept);
  std::sort(s->steps.begin(), s->steps.end());
  s->steps.erase(std::unique(s->steps.begin(), s->steps.end()), s->steps.end());
}

// The ids of a list, or the ranges of a range form.
IdTrees ValueTrees(IdForest &f, const DynaPartSet &set) {
  IdTrees t;
  if (set.kind == DYNA_SET_LIST) {
    IdSet s;
    for (int k = 0; k < set.count; ++k) s.runs.push_back({set.values[k], set.values[k]});
    Settle(&s);
    std::vector<IdKey> keys;
    for (const auto &run : s.runs) keys.push_back({run.first, run.second, 1});
    t.runs = IdTreeOfSorted(f, keys);
    return t;
  }
  for (int k = 0; k + 2 < set.count; k += 3) {
    const int first = set.values[k], last = set.values[k + 1], step = set.values[k + 2];
    if (step == 1 || first == last) {
      t.runs = IdTreeAddRun(f, t.runs, first, last);
    } else {
      t.steps = IdTreeAddStep(f, t.steps, {first, last, step});
    }
  }
  return t;
}

long long StepCount(const std::array<int, 3> &r) { return (static_cast<long long>(r[1]) - r[0]) / r[2] + 1; }

// The form in which two definitions are compared: the shortest ranges
// with a step, as many as name 65536 ids in all, listed id by id, the
// others as written. Which are listed depends on the ranges alone, not
// on the order the deck gives them in.
IdSet Compared(IdSet s) {
  const long long kListed = 1 << 16;
  std::sort(s.steps.begin(), s.steps.end(), [](const std::array<int, 3> &a, const std::array<int, 3> &b) {
    const long long m = StepCount(a), n = StepCount(b);
    return m != n ? m < n : a < b;
  });
  long long listed = 0;
  std::size_t k = 0;
  for (; k < s.steps.size() && listed + StepCount(s.steps[k]) <= kListed; ++k) {
    const std::array<int, 3> &r = s.steps[k];
    for (long long id = r[0]; id <= r[1]; id += r[2]) s.runs.push_back({id, id});
    listed += StepCount(r);
  }
  s.steps.erase(s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(k));
  Settle(&s);
  return s;
}

// The definitions of the ids reached, each id's checked once, and the
// expansion of each set the checks reach, made once for the run.
struct Checks {
  std::vector<char> done;  // by a group's first place
  std::vector<Group> later;
  std::vector<char> expanded;  // by a group's first place
  std::vector<IdTrees> expansion;
  IdForest forest;
};

Checks MakeChecks(const SetsById &s) {
  const std::size_t n = s.order.size();
  return Checks{std::vector<char>(n, 0), {}, std::vector<char>(n, 0), std::vector<IdTrees>(n), IdForest()};
}

// The fault of a set value that is not a number, or an id out of range.
int ValueFault(Dyna *dyna, const DynaPartSet &set) {
  return ShownNumberFault(dyna, set.bad_text, ConsoleTextOfKept(set.bad_text, set.bad_bytes), set.bad_line, set.file);
}

// 66 for a set of a form not read that the expansion of top reaches.
int NotReadFault(Dyna *dyna, const DynaPartSet &top, const DynaPartSet &set) {
  return SetFault(dyna, top.file, top.line,
                  "the punch's " + Shown(top) + " " + std::to_string(top.id) + " adds part set " +
                      std::to_string(set.id) + ", a " + Shown(set) + " (" + ConsoleText(set.file) + " line " +
                      std::to_string(set.line) + "); " + kFormsRead);
}

// 66 for an add's set id, on the add's line.
int AddFault(Dyna *dyna, const DynaPartSet &add, int id, const char *why) {
  return SetFault(dyna, add.file, add.line,
                  "the punch's " + Shown(add) + " " + std::to_string(add.id) + " adds part set " +
                      std::to_string(id) + why);
}

// 66 for adds that add each other, through any definition of the sets the
// punch's set reaches; found before the sets are expanded, whose walks
// then need no watch for cycles. Each set is looked at once, depth first
// with a stack of its own.
int CycleFault(Dyna *dyna, const SetsById &s, const DynaPartSet &top) {
  std::vector<char> state(s.order.size(), 0);  // by a group's first place: 1 on the path, 2 done
  struct Frame {
    Group group;
    std::size_t at;  // the definition in hand
    int next;        // of its values
  };
  const Group first = SetGroup(s, top.id);
  std::vector<Frame> stack{{first, first.first, 0}};
  state[first.first] = 1;
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.at == f.group.second) {
      state[f.group.first] = 2;
      stack.pop_back();
      continue;
    }
    const DynaPartSet &set = s.table->records[s.order[f.at]];
    // A set that does not read gives its own fault where it is expanded.
    if (set.kind != DYNA_SET_ADD || set.bad_line > 0 || f.next == set.count) {
      ++f.at;
      f.next = 0;
      continue;
    }
    const int id = set.values[f.next++];
    const Group g = SetGroup(s, id);
    if (g.first == g.second || state[g.first] == 2) continue;
    if (state[g.first] == 1) return AddFault(dyna, set, id, ", which adds it in turn: a cycle of *SET_PART_ADD sets");
    state[g.first] = 1;
    stack.push_back({g, g.first, 0});
  }
  return 0;
}

const std::size_t kNotKept = static_cast<std::size_t>(-1);

// The expansion of one definition through the sets it adds, depth first
// with a stack of its own; each set's expansion is made once and then
// taken whole. The adds form no cycle (CycleFault).
struct Union {
  Dyna *dyna;
  const SetsById &sets;
  const DynaPartSet &root;
  Checks &checks;
  struct Frame {
    const DynaPartSet *set;
    int next;           // of its values
    std::size_t place;  // of its group, kNotKept for a definition that is not the one its id names
    IdTrees ids;        // of the sets it adds so far
  };
  std::vector<Frame> stack;
  IdTrees root_ids;
};

// A set's expansion made: kept for its group and joined to the add it is
// part of.
void Close(Union &u, std::size_t place, IdTrees ids) {
  if (place != kNotKept) {
    u.checks.expansion[place] = ids;
    u.checks.expanded[place] = 1;
  }
  if (u.stack.empty()) {
    u.root_ids = ids;
  } else {
    u.stack.back().ids = IdTreesUnion(u.checks.forest, u.stack.back().ids, ids);
  }
}

int Open(Union &u, const DynaPartSet &set, std::size_t place) {
  if (set.bad_line > 0) return ValueFault(u.dyna, set);
  if (set.kind == DYNA_SET_NOT_READ) return NotReadFault(u.dyna, u.root, set);
  if (set.kind == DYNA_SET_ADD) {
    u.stack.push_back({&set, 0, place, {}});
    return 0;
  }
  Close(u, place, ValueTrees(u.checks.forest, set));
  return 0;
}

// The next set the add on top of the stack names, or the add done.
int Next(Union &u) {
  Union::Frame &f = u.stack.back();
  const DynaPartSet &set = *f.set;
  if (f.next == set.count) {
    const Union::Frame done = f;
    u.stack.pop_back();
    Close(u, done.place, done.ids);
    return 0;
  }
  const int id = set.values[f.next++];
  const Group group = SetGroup(u.sets, id);
  if (group.first == group.second) return AddFault(u.dyna, set, id, kUndefined);
  const std::size_t place = group.first;
  if (u.checks.expanded[place]) {
    f.ids = IdTreesUnion(u.checks.forest, f.ids, u.checks.expansion[place]);
    return 0;
  }
  u.checks.later.push_back(group);
  return Open(u, u.sets.table->records[u.sets.order[place]], place);
}

// The ids a definition names, through the sets it adds, kept for its group
// at place when it is the one its id names; 0 or the fault of a set it
// reaches.
int ExpansionOf(Dyna *dyna, const SetsById &sets, const DynaPartSet &set, std::size_t place, Checks &checks,
                IdTrees *ids) {
  Union u{dyna, sets, set, checks, {}, {}};
  int rc = Open(u, set, place);
  while (rc == 0 && !u.stack.empty()) rc = Next(u);
  *ids = u.root_ids;
  return rc;
}

// The expansion of the definition the id names, made once.
int NamedExpansion(Dyna *dyna, const SetsById &s, Group group, Checks &checks, IdTrees *ids) {
  const std::size_t place = group.first;
  if (!checks.expanded[place]) {
    if (const int rc = ExpansionOf(dyna, s, s.table->records[s.order[place]], place, checks, ids)) return rc;
  }
  *ids = checks.expansion[place];
  return 0;
}

// Two expansions name the same ids: one set is one root of the forest,
// unless ranges with a step are listed in the comparison.
bool SameIds(const IdForest &f, IdTrees a, IdTrees b) {
  if (a == b) return true;
  if (a.steps == 0 && b.steps == 0) return false;
  return Compared(Written(f, a)) == Compared(Written(f, b));
}

// Definitions of one id that name the same parts, in whatever forms, are
// one set; any other second definition is refused with both lines.
int CheckDefinitions(Dyna *dyna, const SetsById &s, Group group, Checks &checks) {
  if (checks.done[group.first]) return 0;
  checks.done[group.first] = 1;
  const DynaPartSet &first = s.table->records[s.order[group.first]];
  std::vector<int> contents;
  IdTrees named;
  bool expanded = false;
  for (std::size_t k = group.first + 1; k < group.second; ++k) {
    const DynaPartSet &other = s.table->records[s.order[k]];
    if (contents.empty()) contents = Contents(first);
    if (other.kind == first.kind && other.bad_line == 0 && Contents(other) == contents) continue;
    const bool read = first.kind != DYNA_SET_NOT_READ && other.kind != DYNA_SET_NOT_READ;
    if (read && !expanded) {
      if (const int rc = NamedExpansion(dyna, s, group, checks, &named)) return rc;
      expanded = true;
    }
    if (read) {
      IdTrees ids;
      if (const int rc = ExpansionOf(dyna, s, other, kNotKept, checks, &ids)) return rc;
      if (SameIds(checks.forest, ids, named)) continue;
    } else {
      // A form not read names parts this reader does not see.
      const char *form = ", a part set form not read";
      return SetFault(dyna, other.file, other.line,
                      "part set " + std::to_string(first.id) + " is defined twice: by the " + Shown(first) + " on " +
                          ConsoleText(first.file) + " line " + std::to_string(first.line) +
                          (first.kind == DYNA_SET_NOT_READ ? form : "") + " and by this " + Shown(other) +
                          (other.kind == DYNA_SET_NOT_READ ? form : "") + "; " + kFormsRead);
    }
    return SetFault(dyna, other.file, other.line,
                    "part set " + std::to_string(first.id) + " is defined twice with other contents: by the " +
                        Shown(first) + " on " + ConsoleText(first.file) + " line " + std::to_string(first.line) +
                        " and by this " + Shown(other) + "; give each set an id of its own");
  }
  return 0;
}

// The expansion of the punch's set, its parts in the order named: each set
// once, depth first with a stack of its own, so that a deep chain of adds
// needs no deep calls; the definitions of each id reached are checked
// there.
struct Expansion {
  Dyna *dyna;
  const SetsById &sets;
  const DynaPartSet &top;
  Checks &checks;
  std::vector<char> reached;  // by record
  struct Frame {
    const DynaPartSet *set;
    int next;  // of its values
  };
  std::vector<Frame> stack;
  Named named;
};

int Visit(Expansion &x, const DynaPartSet &set, Group group) {
  if (set.bad_line > 0) return ValueFault(x.dyna, set);
  if (set.kind == DYNA_SET_NOT_READ) return NotReadFault(x.dyna, x.top, set);
  if (const int rc = CheckDefinitions(x.dyna, x.sets, group, x.checks)) return rc;
  x.reached[static_cast<std::size_t>(&set - x.sets.table->records)] = 1;
  if (set.kind == DYNA_SET_ADD) {
    x.stack.push_back({&set, 0});
    return 0;
  }
  std::vector<int> &to = set.kind == DYNA_SET_LIST ? x.named.ids : x.named.ranges;
  to.insert(to.end(), set.values, set.values + set.count);
  return 0;
}

// The next set the add on top of the stack names, or the add done.
int Step(Expansion &x) {
  Expansion::Frame &f = x.stack.back();
  const DynaPartSet &set = *f.set;
  if (f.next == set.count) {
    x.stack.pop_back();
    return 0;
  }
  const int id = set.values[f.next++];
  const Group group = SetGroup(x.sets, id);
  if (group.first == group.second) return AddFault(x.dyna, set, id, kUndefined);
  const DynaPartSet &added = x.sets.table->records[x.sets.order[group.first]];
  return x.reached[static_cast<std::size_t>(&added - x.sets.table->records)] ? 0 : Visit(x, added, group);
}

// The punch's set expanded, each id's definitions checked once.
int ExpandPunchSet(Dyna *dyna, const SetsById &sets, const DynaPartSet &top, Named *named) {
  if (const int rc = CycleFault(dyna, sets, top)) return rc;
  Checks checks = MakeChecks(sets);
  Expansion x{dyna, sets, top, checks, std::vector<char>(static_cast<std::size_t>(sets.table->count), 0), {}, {}};
  int rc = Visit(x, top, SetGroup(sets, top.id));
  while (rc == 0 && !x.stack.empty()) rc = Step(x);
  while (rc == 0 && !checks.later.empty()) {
    const Group group = checks.later.back();
    checks.later.pop_back();
    rc = CheckDefinitions(dyna, sets, group, checks);
  }
  if (rc == 0) *named = std::move(x.named);
  return rc;
}

// The ids once each, in the order first named.
std::vector<int> Distinct(const std::vector<int> &ids) {
  std::vector<int> sorted(ids), kept;
  std::sort(sorted.begin(), sorted.end());
  std::vector<bool> taken(sorted.size(), false);
  for (int id : ids) {
    const auto at = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), id) - sorted.begin());
    if (taken[at]) continue;
    taken[at] = true;
    kept.push_back(id);
  }
  return kept;
}

// Where a part of the punch comes from, for the message of code 65, as
// the console shows it.
std::string PunchOrigin(const DynaPartList *list, const DynaPart &p) {
  if (p.line > 0)
    return std::string("its *PART in the PUNCH block (") + ConsoleText(p.file) + " line " + std::to_string(p.line) +
           ")";
  return "the " + ConsoleTextOfKept(list->set_keyword, list->set_keyword_bytes) + " " + std::to_string(list->set_id) +
         " of the PUNCH block (" + ConsoleText(list->set_file) + " line " + std::to_string(list->set_line) + ")";
}

}  // namespace

int PartSetBlock(Dyna *dyna, DeckReader &r, int toolClass, int targetTool) {
  const int line = r.line_number;
  const std::string name = KeywordName(r.line);
  const bool target = toolClass == targetTool;
  DynaPartList *had = dyna->part_list;
  if (target && had && had->set_line == 0) return PartSetAfterPart(dyna, had, r);
  if (!dyna->part_sets && !(dyna->part_sets = QenNew<DynaPartSetTable>())) return DYNA_NO_MEMORY;
  DynaPartSet *set = AppendRecord(&dyna->part_sets->records, &dyna->part_sets->count);
  if (!set) return DYNA_NO_MEMORY;
  set->kind = FormOf(name);
  set->tool_class = toolClass;
  set->line = line;
  set->file = r.name;
  KeepWord(set->keyword, sizeof set->keyword, name, &set->keyword_bytes);
  // A form not read names parts this reader would not see: the punch's is
  // refused, another block's only when the punch's set adds it.
  if (target && set->kind == DYNA_SET_NOT_READ)
    return SetFault(dyna, r.name, line,
                    "the punch's " + ConsoleText(name) + " is a part set form not read; " + kFormsRead);
  // The cards end at a keyword or at the ruler of a comment block, so that
  // the block keeps its tool.
  const bool title = EndsWith(name, "_TITLE");
  if (!NextListCard(r, false) || (title && !NextListCard(r, false))) {
    // A set without cards is none.
    --dyna->part_sets->count;
    return 0;
  }
  Card c = MakeCard(r.line, kDeckCard);
  set->id = CardInt(c);
  if (c.bad) {
    if (target) return CheckedCard(dyna, r, c);
    set->bad_line = r.line_number;
    KeepWord(set->bad_text, sizeof set->bad_text, c.bad_text, &set->bad_bytes);
  }
  std::vector<int> values;
  std::string bad;
  int badLine = 0;
  int rc = 0;
  if (set->kind == DYNA_SET_NOT_READ || set->bad_line > 0) {
    while (NextListCard(r, false)) {
    }
  } else {
    rc = SetValues(dyna, r, set, &values, &bad, &badLine);
  }
  if (rc == DYNA_NOT_A_NUMBER) {
    if (target) return NumberFault(dyna, bad, badLine, r.name);
    // Another block's set that does not read stops the run only when used.
    set->bad_line = badLine;
    KeepWord(set->bad_text, sizeof set->bad_text, bad, &set->bad_bytes);
    while (NextListCard(r, false)) {
    }
    rc = 0;
  }
  if (rc == DYNA_PART_SET_NOT_READ && !target) {
    set->kind = DYNA_SET_NOT_READ;
    while (NextListCard(r, false)) {
    }
    rc = 0;
  }
  if (rc != 0) return rc;
  if (!CopyToArray(values, &set->values)) return DYNA_NO_MEMORY;
  set->count = static_cast<int>(values.size());
  if (!target) return 0;
  // The punch has a part set: its parts come once the deck is read.
  DynaPartList *list = had ? had : (dyna->part_list = QenNew<DynaPartList>());
  if (!list) return DYNA_NO_MEMORY;
  if (list->set_line == 0) {
    list->set_line = line;
    list->set_id = set->id;
    list->set_file = r.name;
    KeepWord(list->set_keyword, sizeof list->set_keyword, name, &list->set_keyword_bytes);
  }
  return 0;
}

int ResolvePunchSet(Dyna *dyna, int targetTool) {
  DynaPartList *list = dyna->part_list;
  const DynaPartSetTable *t = dyna->part_sets;
  if (!list || list->set_line == 0 || !t) return 0;
  // The punch's set is the one of its block that no set of its block adds.
  std::vector<int> added;
  for (int i = 0; i < t->count; ++i) {
    const DynaPartSet &s = t->records[i];
    if (s.tool_class == targetTool && s.kind == DYNA_SET_ADD) added.insert(added.end(), s.values, s.values + s.count);
  }
  std::sort(added.begin(), added.end());
  std::vector<const DynaPartSet *> tops;
  const DynaPartSet *firstOfBlock = nullptr;
  for (int i = 0; i < t->count; ++i) {
    const DynaPartSet &s = t->records[i];
    if (s.tool_class != targetTool) continue;
    if (!firstOfBlock) firstOfBlock = &s;
    if (std::binary_search(added.begin(), added.end(), s.id)) continue;
    // Two tops are enough to refuse; a top's id given again is judged as an
    // added set's is, when expanded.
    if (tops.size() < 2 && (tops.empty() || tops[0]->id != s.id)) tops.push_back(&s);
  }
  if (tops.size() > 1) {
    DynaFault &f = dyna->fault;
    f.line = tops[1]->line;
    SetFaultField(f.file, sizeof f.file, tops[1]->file);
    // The first set's file is named where it is not the second's.
    const std::string where =
        std::strcmp(tops[0]->file, tops[1]->file) == 0 ? std::string() : ConsoleText(tops[0]->file) + " ";
    SetShownField(f.text, sizeof f.text,
                  "TWO_PART_SET_FOUND: the punch has a *SET_PART_LIST on " + where + "line " +
                      std::to_string(tops[0]->line) + " already");
    return DYNA_TWO_PART_SETS;
  }
  if (tops.empty())
    return SetFault(dyna, firstOfBlock->file, firstOfBlock->line,
                    "every part set of the PUNCH block is added by another (a cycle of *SET_PART_ADD sets)");
  const DynaPartSet &top = *tops[0];
  list->set_id = top.id;
  list->set_line = top.line;
  list->set_file = top.file;
  std::memcpy(list->set_keyword, top.keyword, sizeof list->set_keyword);
  list->set_keyword_bytes = top.keyword_bytes;
  Named named;
  if (const int rc = ExpandPunchSet(dyna, IndexSets(t, targetTool), top, &named)) return rc;
  const std::vector<int> ids = Distinct(named.ids);
  if (!CopyToArray(ids, &list->set_parts) || !CopyToArray(named.ranges, &list->set_ranges)) return DYNA_NO_MEMORY;
  list->set_part_count = static_cast<int>(ids.size());
  list->set_range_count = static_cast<int>(named.ranges.size() / 3);
  return 0;
}

bool InSetRange(const DynaPartList *list, int id) {
  for (int k = 0; k < list->set_range_count; ++k) {
    const long long first = list->set_ranges[3 * k], last = list->set_ranges[3 * k + 1];
    const long long step = list->set_ranges[3 * k + 2];
    if (id >= first && id <= last && step > 0 && (id - first) % step == 0) return true;
  }
  return false;
}

int CheckBlankInPunch(Dyna *dyna) {
  const DynaPartList *list = dyna->part_list;
  const DynaOtherPartTable *others = dyna->other_parts;
  for (int i = 0; list && others && i < list->count; ++i) {
    const DynaPart &p = list->parts[i];
    for (int k = 0; k < others->count; ++k) {
      const DynaOtherPart &b = others->records[k];
      if (b.tool_class != DYNA_CLASS_BLANK || b.id != p.id) continue;
      std::snprintf(dyna->fault.text, sizeof dyna->fault.text,
                    "part %d is the blank's, by its *PART in the BLANK block (%s line %d), and the punch's, by %s; a "
                    "part cannot be both the sheet and the tool",
                    p.id, ConsoleText(b.file).c_str(), b.line, PunchOrigin(list, p).c_str());
      dyna->fault.line = 0;
      dyna->fault.file[0] = '\0';
      return DYNA_BLANK_PART_IN_PUNCH;
    }
  }
  return 0;
}
