// Shared search trees of id sets: a treap whose priorities are hashes of the
// keys has one shape for one set of keys, and with each node made once
// (looked up by its key and children) one set has one root.
#include "dyna_idtree.h"

#include <algorithm>

namespace {

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::uint64_t KeyHash(const IdKey &k) {
  return Mix(Mix(Mix(static_cast<std::uint64_t>(k.lo)) ^ static_cast<std::uint64_t>(k.hi)) ^
             static_cast<std::uint64_t>(static_cast<unsigned>(k.step)));
}

bool Before(const IdKey &a, const IdKey &b) {
  if (a.lo != b.lo) return a.lo < b.lo;
  if (a.hi != b.hi) return a.hi < b.hi;
  return a.step < b.step;
}

bool Same(const IdKey &a, const IdKey &b) { return a.lo == b.lo && a.hi == b.hi && a.step == b.step; }

const IdForest::Node &At(const IdForest &f, int t) { return f.nodes[static_cast<std::size_t>(t)]; }

std::uint64_t ShapeHash(const IdKey &key, int left, int right) {
  return Mix(KeyHash(key) ^ Mix(static_cast<std::uint64_t>(static_cast<unsigned>(left)) << 32 |
                                static_cast<unsigned>(right)));
}

// Doubles the slots and puts every node in its new one.
void Grow(IdForest &f) {
  std::vector<int> slots(2 * f.slots.size(), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t t = 1; t < f.nodes.size(); ++t) {
    const IdForest::Node &n = f.nodes[t];
    std::size_t at = static_cast<std::size_t>(ShapeHash(n.key, n.left, n.right)) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<int>(t);
  }
  f.slots.swap(slots);
}

// The node of the key over the two trees, made when it is new.
int Make(IdForest &f, const IdKey &key, int left, int right) {
  if (2 * f.nodes.size() >= f.slots.size()) Grow(f);
  const std::size_t mask = f.slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(ShapeHash(key, left, right)) & mask;
  for (; f.slots[at] != 0; at = (at + 1) & mask) {
    const IdForest::Node &n = At(f, f.slots[at]);
    if (Same(n.key, key) && n.left == left && n.right == right) return f.slots[at];
  }
  f.nodes.push_back({key, left, right});
  f.slots[at] = static_cast<int>(f.nodes.size() - 1);
  return f.slots[at];
}

// Node a stands above node b: a higher priority, ties by key.
bool Above(const IdForest &f, int a, int b) {
  const IdKey &x = At(f, a).key, &y = At(f, b).key;
  const std::uint64_t p = KeyHash(x), q = KeyHash(y);
  return p != q ? p > q : Before(x, y);
}

// The keys before the key into *left, the others into *right; with
// equalLeft the key itself goes left too.
void Split(IdForest &f, int t, const IdKey &key, int *left, int *right, bool equalLeft = false) {
  if (t == 0) {
    *left = *right = 0;
    return;
  }
  const IdForest::Node n = At(f, t);
  int a = 0, b = 0;
  if (Before(n.key, key) || (equalLeft && Same(n.key, key))) {
    Split(f, n.right, key, &a, &b, equalLeft);
    *left = Make(f, n.key, n.left, a);
    *right = b;
  } else {
    Split(f, n.left, key, &a, &b, equalLeft);
    *left = a;
    *right = Make(f, n.key, b, n.right);
  }
}

// The two trees as one; every key of a comes before every key of b.
int Merge(IdForest &f, int a, int b) {
  if (a == 0 || b == 0) return a ? a : b;
  if (Above(f, a, b)) {
    const IdForest::Node n = At(f, a);
    return Make(f, n.key, n.left, Merge(f, n.right, b));
  }
  const IdForest::Node n = At(f, b);
  return Make(f, n.key, Merge(f, a, n.left), n.right);
}

const IdKey *Last(const IdForest &f, int t) {
  if (t == 0) return nullptr;
  while (At(f, t).right) t = At(f, t).right;
  return &At(f, t).key;
}

// The runs of t before lo into *before and after hi into *after, but those
// that touch lo to hi (end next to end), which lo and hi grow to take in.
void TakeTouching(IdForest &f, int t, long long *lo, long long *hi, int *before, int *after) {
  int rest = 0, touching = 0;
  Split(f, t, {*lo, *lo, 0}, before, &rest);
  if (const IdKey *last = Last(f, *before)) {
    if (last->hi >= *lo - 1) {
      const IdKey joined = *last;
      int dropped = 0;
      Split(f, *before, joined, before, &dropped);
      *lo = joined.lo;
      *hi = std::max(*hi, joined.hi);
    }
  }
  Split(f, rest, {*hi + 2, *hi + 2, 0}, &touching, after);
  if (const IdKey *end = Last(f, touching)) *hi = std::max(*hi, end->hi);
}

// The union of two trees, from the top: the root that stands higher keeps
// its place and each side is joined to its side of the other tree. A
// subtree the two share is one node, taken whole, so that sets that share
// most of their nodes are joined at the cost of what they do not share.
// Runs that touch the root's become one with it.
int Union(IdForest &f, int a, int b, bool runs) {
  if (a == b || b == 0) return a;
  if (a == 0) return b;
  if (!Above(f, a, b)) std::swap(a, b);
  const IdForest::Node r = At(f, a);
  int left = 0, right = 0;
  if (!runs) {
    int rest = 0, same = 0;
    Split(f, b, r.key, &left, &rest);
    Split(f, rest, r.key, &same, &right, true);
    return Make(f, r.key, Union(f, r.left, left, false), Union(f, r.right, right, false));
  }
  long long lo = r.key.lo, hi = r.key.hi;
  TakeTouching(f, b, &lo, &hi, &left, &right);
  const int l = Union(f, r.left, left, true), g = Union(f, r.right, right, true);
  if (lo != r.key.lo || hi != r.key.hi) return IdTreeAddRun(f, Merge(f, l, g), lo, hi);
  // A run joined on either side is a key of neither tree, which may stand
  // above the root.
  if ((l == 0 || Above(f, a, l)) && (g == 0 || Above(f, a, g))) return Make(f, r.key, l, g);
  return Merge(f, Merge(f, l, Make(f, r.key, 0, 0)), g);
}

}  // namespace

int IdTreeAddRun(IdForest &f, int runs, long long lo, long long hi) {
  int before = 0, after = 0;
  TakeTouching(f, runs, &lo, &hi, &before, &after);
  return Merge(f, Merge(f, before, Make(f, {lo, hi, 1}, 0, 0)), after);
}

int IdTreeAddStep(IdForest &f, int steps, IdKey range) { return Union(f, steps, Make(f, range, 0, 0), false); }

int IdTreeOfSorted(IdForest &f, const std::vector<IdKey> &keys) {
  // The treap of the keys by their priorities: a stack of its right spine,
  // each key taking under it the part of the spine it stands above.
  const std::size_t n = keys.size();
  std::vector<int> left(n, -1), right(n, -1), spine;
  auto above = [&](std::size_t a, std::size_t b) {
    const std::uint64_t p = KeyHash(keys[a]), q = KeyHash(keys[b]);
    return p != q ? p > q : Before(keys[a], keys[b]);
  };
  for (std::size_t k = 0; k < n; ++k) {
    int last = -1;
    while (!spine.empty() && above(k, std::size_t(spine.back()))) {
      last = spine.back();
      spine.pop_back();
    }
    left[k] = last;
    if (!spine.empty()) right[std::size_t(spine.back())] = int(k);
    spine.push_back(int(k));
  }
  if (spine.empty()) return 0;
  // Each node made after its children, without recursion.
  std::vector<int> made(n, 0);
  std::vector<std::pair<int, bool>> todo = {{spine.front(), false}};
  while (!todo.empty()) {
    const auto [k, children] = todo.back();
    todo.pop_back();
    const std::size_t i = std::size_t(k);
    if (children) {
      made[i] = Make(f, keys[i], left[i] < 0 ? 0 : made[std::size_t(left[i])],
                     right[i] < 0 ? 0 : made[std::size_t(right[i])]);
      continue;
    }
    todo.push_back({k, true});
    if (left[i] >= 0) todo.push_back({left[i], false});
    if (right[i] >= 0) todo.push_back({right[i], false});
  }
  return made[std::size_t(spine.front())];
}

namespace {

// The union of two sets, made once for the two roots whichever comes first.
int KnownUnion(IdForest &f, int a, int b, bool runs) {
  const std::uint64_t key = std::uint64_t(unsigned(std::min(a, b))) << 32 | unsigned(std::max(a, b));
  auto &known = f.unions[runs ? 1 : 0];
  const auto at = known.find(key);
  if (at != known.end()) return at->second;
  const int u = Union(f, a, b, runs);
  known.emplace(key, u);
  return u;
}

}  // namespace

IdTrees IdTreesUnion(IdForest &f, IdTrees a, IdTrees b) {
  return {KnownUnion(f, a.runs, b.runs, true), KnownUnion(f, a.steps, b.steps, false)};
}

void IdTreeKeys(const IdForest &f, int tree, std::vector<IdKey> *keys) {
  std::vector<int> path;
  for (int t = tree; t != 0 || !path.empty();) {
    for (; t != 0; t = At(f, t).left) path.push_back(t);
    t = path.back();
    path.pop_back();
    keys->push_back(At(f, t).key);
    t = At(f, t).right;
  }
}
