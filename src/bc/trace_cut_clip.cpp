// The plane cut's components clipped to the levels of its two points into
// pieces, ordered by where they start, and of stacked layers the pieces
// nearest the viewer at some level joined into the trace.
#include <cmath>
#include <cstdlib>

#include "model.h"
#include "qalloc.h"
#include "trace.h"
#include "trace_cut_internal.h"
#include "trace_internal.h"
#include "trace_tolerances.h"

namespace {

struct CheckingCell {
  CheckingCell *prev;
  CheckingCell *next;
  double level;
};

int point_parameter_in_segment(const double *from, const double *to, const double *m, const double *d,
                               const double *w, double *u1, double *u2) {
  double fm[3], tm[3], dm[3];
  for (int i = 0; i < 3; ++i) {
    fm[i] = from[i] - m[i];
    tm[i] = to[i] - m[i];
    dm[i] = d[i] - m[i];
  }
  const double a = Dot3(w, fm), b = Dot3(w, tm), den = Dot3(w, dm);
  if (std::fabs(den) > 1e-4) {
    *u1 = 2.0 * a / den - 1.0;
    *u2 = 2.0 * b / den - 1.0;
    return 1;
  }
  *u1 = a;
  *u2 = b;
  return 0;
}

bool add_to_checking_list(CheckingCell **list, double level) {
  CheckingCell *c = QenMake<CheckingCell>();
  c->level = level;
  CheckingCell *at = *list, *before = nullptr;
  while (at && at->level < level) {
    before = at;
    at = at->next;
  }
  c->prev = before;
  c->next = at;
  if (before) before->next = c;
  else *list = c;
  if (at) at->prev = c;
  return true;
}

// The midpoint of every two neighbouring levels, inserted once.
bool modify_checknig_list(CheckingCell **list) {
  for (CheckingCell *c = *list; c && c->next;) {
    CheckingCell *next = c->next;
    CheckingCell *mid = QenMake<CheckingCell>();
    mid->level = 0.5 * (c->level + next->level);
    mid->prev = c;
    mid->next = next;
    c->next = mid;
    next->prev = mid;
    c = next;
  }
  return true;
}

void delete_checknig_list(CheckingCell **list) {
  CheckingCell *c = *list;
  while (c) {
    CheckingCell *next = c->next;
    std::free(c);
    c = next;
  }
  *list = nullptr;
}

TraceSection *LastSection(TraceSection *s) {
  while (s && s->next) s = s->next;
  return s;
}

struct Params {
  double u1, u2;
  int valid;
};

Params ParamsOf(const CutPlane &pl, const TraceElement *x) {
  Params p;
  p.valid = point_parameter_in_segment(pl.from, pl.to, x->entry, x->exit, pl.w, &p.u1, &p.u2);
  return p;
}

// A piece without extent along the section, a face standing straight down
// under the binder's fold, at the level of an end of the section: it
// belongs to the section however the rounding of the end's place and of
// the face's nodes puts it beside that end.
bool StandsAtEnd(const CutPlane &pl, const TraceElement *x) {
  if (!x) return false;
  const Params p = ParamsOf(pl, x);
  const double share = LevelShare(pl);
  return p.valid == 0 && (std::fabs(p.u1) <= share || std::fabs(p.u2) <= share);
}

// An element clipped at an end of the section within the level share of
// its own end, where a face standing there goes on from that end: the
// section runs on down the face, the clip ends no piece.
bool GoesOnDownAFace(const CutPlane &pl, const TraceElement *x, const Params &p) {
  const double den = Dot3(pl.w, x->exit) - Dot3(pl.w, x->entry), share = LevelShare(pl);
  for (double u : {p.u1, p.u2}) {
    if (!(std::fabs(u) < 1) || (1.0 - std::fabs(u)) * 0.5 * std::fabs(den) > share) continue;
    if (StandsAtEnd(pl, u > 0.0 ? x->next : x->prev)) return true;
  }
  return false;
}

// Step 7: the parts of the components between the levels of from and to.
bool BuildPieces(const CutPlane &pl, TraceSection *components, TraceSection **pieces) {
  TraceSection *tail = nullptr;
  for (TraceSection *comp = LastSection(components); comp; comp = comp->prev) {
    TraceSection *piece = nullptr;
    TraceElement *piece_tail = nullptr;
    for (TraceElement *x = comp->chain; x; x = x->next) {
      const Params p = ParamsOf(pl, x);
      const bool beyond = p.valid == 0 ? !StandsAtEnd(pl, x) : std::fabs(p.u1) > 1 && std::fabs(p.u2) > 1;
      if (p.u1 * p.u2 >= 0.0 && beyond) continue;
      TraceElement *copy = QenMake<TraceElement>();
      *copy = *x;
      copy->next = copy->prev = nullptr;
      if (!piece) {
        piece = AppendSection(pieces, &tail);
        if (!piece) {
          std::free(copy);
          return false;
        }
        piece->chain = piece_tail = copy;
        continue;
      }
      LinkAfter(&piece->chain, piece_tail, copy);
      piece_tail = copy;
      if (p.valid == 1 && (std::fabs(p.u1) < 1 || std::fabs(p.u2) < 1) && !GoesOnDownAFace(pl, x, p)) piece = nullptr;
    }
  }
  return true;
}

bool PieceRunsForward(const CutPlane &pl, const TraceElement *first) {
  const TraceElement *last = ChainTail(const_cast<TraceElement *>(first));
  if (last->closed) {
    const TraceElement *x = last;
    auto facing = [&](const TraceElement *e) {
      const double n[3] = {e->element->normal[0], e->element->normal[1], e->element->normal[2]};
      return Dot3(n, pl.v);
    };
    while (std::fabs(facing(x)) < 0.01 && x->prev) x = x->prev;
    const double dot = facing(x);
    const Params p = ParamsOf(pl, x);
    return dot * p.u1 < dot * p.u2;
  }
  double u1, u2;
  point_parameter_in_segment(pl.from, pl.to, first->entry, last->exit, pl.w, &u1, &u2);
  return u1 < u2;
}

// P(u) of an element, model and natural coordinates.
void PointAt(const TraceElement *x, double u, double *xyz, double *rs) {
  for (int i = 0; i < 3; ++i) {
    xyz[i] = ((1 + u) * x->exit[i] + (1 - u) * x->entry[i]) / 2;
    rs[i] = ((1 + u) * x->exit_rs[i] + (1 - u) * x->entry_rs[i]) / 2;
  }
}

// Step 8.2: the clipped copy of one element of a piece.
TraceElement *Clip(const CutPlane &pl, const TraceElement *x, bool forward) {
  TraceElement *o = QenMake<TraceElement>();
  o->elem = x->elem;
  o->element = x->element;
  const Params p = ParamsOf(pl, x);
  const bool out1 = std::fabs(p.u1) > 1, out2 = std::fabs(p.u2) > 1;
  double a, b;  // entry and exit parameters of the output
  if (p.valid == 0 || (out1 && out2)) {
    a = forward ? -1 : 1;
    b = -a;
  } else if (!out1 && !out2) {
    a = p.u1;
    b = p.u2;
  } else {
    const double inside = out1 ? p.u2 : p.u1;
    const double end = out1 ? (p.u1 > p.u2 ? 1 : -1) : (p.u2 > p.u1 ? 1 : -1);
    const double lo = inside < end ? inside : end, hi = inside < end ? end : inside;
    a = forward ? lo : hi;
    b = forward ? hi : lo;
  }
  PointAt(x, a, o->entry, o->entry_rs);
  PointAt(x, b, o->exit, o->exit_rs);
  return o;
}

// Step 8.3: into the output list ordered by start level from from to to.
void InsertByStart(const CutPlane &pl, TraceSection **output, TraceSection *s) {
  TraceSection *at = *output, *before = nullptr;
  for (; at; before = at, at = at->next) {
    double u1, u2;
    point_parameter_in_segment(pl.from, pl.to, at->chain->entry, s->chain->entry, pl.w, &u1, &u2);
    if (!(u1 < u2)) break;
  }
  s->prev = before;
  s->next = at;
  if (before) before->next = s;
  else *output = s;
  if (at) at->prev = s;
}

bool BuildOutput(const CutPlane &pl, TraceSection *pieces, TraceSection **output) {
  for (TraceSection *piece = LastSection(pieces); piece; piece = piece->prev) {
    if (!piece->chain) continue;
    const bool forward = PieceRunsForward(pl, piece->chain);
    TraceElement *head = nullptr, *tail = nullptr;
    for (const TraceElement *x = piece->chain; x; x = x->next) {
      TraceElement *o = Clip(pl, x, forward);
      if (!o) {
        FreeElementList(head);
        return false;
      }
      if (forward) {
        LinkAfter(&head, tail, o);
        tail = o;
      } else {
        LinkBefore(&head, o);
      }
    }
    TraceSection *s = QenMake<TraceSection>();
    if (!s) {
      FreeElementList(head);
      return false;
    }
    s->chain = head;
    InsertByStart(pl, output, s);
  }
  return true;
}

double Level(const CutPlane &pl, const double *p) { return Dot3(pl.w, p); }

// Largest P.v of the chain at level s; false when no element reaches s.
bool view_z_of_component(const TraceElement *chain, double s, const double *v, const double *w, double *value) {
  bool any = false;
  for (const TraceElement *x = chain; x; x = x->next) {
    const double le = Dot3(w, x->entry), lx = Dot3(w, x->exit);
    const double lo = le < lx ? le : lx, hi = le < lx ? lx : le;
    if (!(lo - 1e-6 <= s && s <= hi + 1e-6)) continue;
    double p[3];
    const double f = hi - lo <= 1e-6 ? 0.0 : (s - le) / (lx - le);
    for (int i = 0; i < 3; ++i) p[i] = x->entry[i] + f * (x->exit[i] - x->entry[i]);
    const double z = Dot3(p, v);
    if (!any || z > *value) *value = z;
    any = true;
  }
  return any;
}

// Step 9: marks every chain that is nearest the viewer at some level.
bool MarkVisible(const CutPlane &pl, TraceSection *output) {
  CheckingCell *levels = nullptr;
  bool ok = true;
  for (TraceSection *s = output; s && ok; s = s->next)
    for (TraceElement *x = s->chain; x && ok; x = x->next) {
      ok = add_to_checking_list(&levels, Level(pl, x->entry));
      if (ok && !x->next) ok = add_to_checking_list(&levels, Level(pl, x->exit));
    }
  if (ok) ok = modify_checknig_list(&levels);
  int chains = 0, marked = 0;
  for (const TraceSection *s = output; s; s = s->next) ++chains;
  // A chain once marked stays so: the levels after the last mark change
  // nothing (a single chain is marked at its first level).
  for (CheckingCell *c = ok ? levels : nullptr; c && marked < chains; c = c->next) {
    TraceSection *best = nullptr;
    double best_z = 0.0;
    for (TraceSection *s = output; s; s = s->next) {
      double z = 0.0;
      if (view_z_of_component(s->chain, c->level, pl.v, pl.w, &z) && (!best || z > best_z)) {
        best = s;
        best_z = z;
      }
    }
    if (best && !best->selected) {
      best->selected = 1;
      ++marked;
    }
  }
  delete_checknig_list(&levels);
  return ok;
}

// Step 10: the selected chains joined in list order.
TraceElement *JoinSelected(const Model *model, TraceSection **output) {
  TraceElement *head = nullptr, *tail = nullptr;
  for (TraceSection *s = *output; s; s = s->next) {
    if (!s->selected || !s->chain) continue;
    LinkAfter(&head, tail, s->chain);
    tail = ChainTail(s->chain);
    s->chain = nullptr;
  }
  destroy_list_of_sections(output);
  for (TraceElement *x = head; x; x = x->next) process_segments_on_edge(model, x);
  return head;
}

}  // namespace

void destroy_list_of_sections(TraceSection **list) {
  if (!list) return;
  TraceSection *s = *list;
  while (s && s->prev) s = s->prev;
  while (s) {
    TraceSection *next = s->next;
    FreeElementList(s->chain);
    std::free(s);
    s = next;
  }
  *list = nullptr;
}

void process_segments_on_edge(const Model *model, TraceElement *x) {
  const Element *el = x ? ModelElement(model, x->elem) : nullptr;
  const double(*table)[2] = el ? BCNaturalNodes(el->nodes) : nullptr;
  if (!table || !el->edges) return;
  const int np = PerimeterCount(el);
  auto find = [&](const double *rs) {
    for (int k = 0; k < np; ++k)
      if (table[k][0] == rs[0] && table[k][1] == rs[1]) return k;
    return -1;
  };
  const int i = find(x->entry_rs), j = find(x->exit_rs);
  if (i < 0 || j < 0 || i == j) return;
  const int diff = std::abs(i - j), lo = i < j ? i : j, hi = i < j ? j : i;
  int side = -1;
  if (np == 3 || np == 4) {
    if (diff == 1) side = lo;
    if (diff == np - 1) side = np - 1;
  } else {
    const int wrap = np - 1;  // 5 for six nodes, 7 for nine
    if (diff == 1 || (diff == 2 && i % 2 == 0)) side = lo / 2;
    if (diff == wrap || (diff == wrap - 1 && i % 2 == 0)) side = hi / 2;
  }
  if (side < 0) return;
  const Edge *e = ModelEdge(model, el->edges[side]);
  if (!e || e->num_elems < 2) return;
  x->neighbour = e->elems[0] == x->elem ? e->elems[1] : e->elems[0];
}

bool SelectPieces(const Model *model, const CutPlane &pl, TraceSection *components, TraceSection **pieces,
                  TraceElement **head) {
  TraceSection *output = nullptr;
  bool ok = BuildPieces(pl, components, pieces);
  ok = ok && BuildOutput(pl, *pieces, &output);
  ok = ok && MarkVisible(pl, output);
  if (ok) *head = JoinSelected(model, &output);
  destroy_list_of_sections(&output);
  return ok;
}
