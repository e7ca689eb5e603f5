// Materials of the converter's KMI writer: unit factors, the groups of
// block V, the hardening curves of block XXVI and the friction of XXIX.
#include <cmath>
#include <cstdio>

#include "dyna_kmi.h"

namespace {

const double kDefaultFriction = 0.15;

int PartCount(const Dyna *d) { return d->part_list ? d->part_list->count : 0; }

double PartFriction(const DynaPart &p) { return p.contact ? p.contact->static_friction : kDefaultFriction; }

// A curve point as written: offset, then scale (stress also in psi).
double CurveX(const DynaCurve *c, int j) { return (c->x[j] + c->offa) * c->sfa; }
double CurveY(const DynaCurve *c, int j, double stress) { return (c->y[j] + c->offo) * c->sfo * stress; }

void WriteGroup(KmiWriter *w, int number, const KmiGroup &g) {
  const DynaMaterial *m = g.material;
  const KmiUnits &u = w->units;
  std::fprintf(w->out, "%d %f %f %f %f %f %f %f\n", number, m->youngs * u.stress, m->poisson, 0.0,
               m->yield * u.stress, 0.0, m->r, 0.0);
  std::fprintf(w->out, "0 %f %f %f %f %f %f %f\n", 0.0, 0.0, 0.0, 0.0, KmiSheetThickness(g.section) * u.length,
               0.0, 0.0);
  std::fprintf(w->out, "0 %f %f %f %f %f %f %f\n", 0.0, 0.0, 0.0, 0.0, 0.0, m->density * u.density, 0.0);
}

}  // namespace

KmiUnits KmiUnitFactors(const Dyna *d) {
  const double L = d->length_factor, M = d->mass_factor, T = d->time_factor;
  KmiUnits u;
  u.length = L / 0.0254;
  u.stress = M / (L * T * T) / 6895.0;
  u.density = M / (L * L * L) / 27700.0;
  u.force = M * L / (T * T) / 4.4482;
  u.force_per_length = M / (T * T) / 175.127;
  return u;
}

double KmiSheetThickness(const DynaSection *s) { return s ? (s->t[0] + s->t[1] + s->t[2]) / 3.0 : 0.0; }

// Strains compared as the six decimals the file carries.
bool KmiCurveUsable(const DynaCurve *c) {
  if (!c || c->point_count < 2 || !c->x || !c->y) return false;
  for (int j = 1; j < c->point_count; ++j)
    if (!(std::round(CurveX(c, j) * 1e6) > std::round(CurveX(c, j - 1) * 1e6))) return false;
  return true;
}

// 0, or 54 naming the first value out of its range: E, yield stress, R
// and the sheet thickness finite and above 0 (also in the solver's units),
// Poisson's ratio between -1 and 0.5, the density finite and not negative.
int CheckGroupValues(KmiWriter *w, const KmiGroup &g) {
  const DynaMaterial *m = g.material;
  const KmiUnits &u = w->units;
  enum Rule { ABOVE_ZERO, POISSON, NOT_NEGATIVE };
  const struct {
    const char *name;
    double value, factor;
    Rule rule;
    const char *owner;
    int id;
  } values[] = {{"E", m->youngs, u.stress, ABOVE_ZERO, "material", m->id},
                {"yield stress", m->yield, u.stress, ABOVE_ZERO, "material", m->id},
                {"R", m->r, 1.0, ABOVE_ZERO, "material", m->id},
                {"Poisson's ratio", m->poisson, 1.0, POISSON, "material", m->id},
                {"density", m->density, u.density, NOT_NEGATIVE, "material", m->id},
                {"thickness", KmiSheetThickness(g.section), u.length, ABOVE_ZERO, "section", g.section->id}};
  static const char *const kRange[] = {"must be finite and above 0", "must lie between -1 and 0.5",
                                       "must be finite and not negative"};
  for (const auto &v : values) {
    const bool finite = std::isfinite(v.value) && std::isfinite(v.value * v.factor);
    const bool ok = v.rule == ABOVE_ZERO ? v.value > 0.0 : v.rule == POISSON ? v.value > -1.0 && v.value < 0.5
                                                                             : v.value >= 0.0;
    if (finite && ok) continue;
    DynaFault &f = w->dyna->fault;
    f.line = 0;
    std::snprintf(f.text, sizeof f.text, "%s of %s %d is %g (%s)", v.name, v.owner, v.id, v.value, kRange[v.rule]);
    return DYNA_WRONG_MATERIAL_VALUE;
  }
  return 0;
}

// Code 53 with its cause when the material's hardening curve cannot be
// used: none named, none of its id, fewer than two points, or strains that
// do not rise (naming the two points as the deck gives them).
static int CheckHardeningCurve(KmiWriter *w, const DynaMaterial *m) {
  const DynaCurve *c = m->curve;
  if (KmiCurveUsable(c)) return 0;
  DynaFault &f = w->dyna->fault;
  f.line = 0;
  if (!c && m->curve_id == 0.0) {
    std::snprintf(f.text, sizeof f.text, "material %d names no hardening curve (hlcid 0)", m->id);
  } else if (!c) {
    std::snprintf(f.text, sizeof f.text, "material %d's hardening curve %g is not defined: no *DEFINE_CURVE has that id",
                  m->id, m->curve_id);
  } else if (c->point_count < 2 || !c->x || !c->y) {
    std::snprintf(f.text, sizeof f.text, "material %d's hardening curve %d has %s; it needs two or more", m->id, c->id,
                  c->point_count == 1 ? "one point" : "no points");
  } else {
    int j = 1;
    while (std::round(CurveX(c, j) * 1e6) > std::round(CurveX(c, j - 1) * 1e6)) ++j;
    // Strains that rise as written fall or meet once offset, scaled and cut to six decimals.
    const char *after = c->x[j] > c->x[j - 1] ? " once offset, scaled and written with six decimals" : "";
    std::snprintf(f.text, sizeof f.text,
                  "material %d's hardening curve %d: point %d (%.10g, %.10g) does not lie at a higher strain than "
                  "point %d (%.10g, %.10g)%s",
                  m->id, c->id, j + 1, c->x[j], c->y[j], j, c->x[j - 1], c->y[j - 1], after);
  }
  return DYNA_NO_HARDENING_CURVE;
}

int KmiCollectGroups(KmiWriter *w) {
  Dyna *d = w->dyna;
  w->groups.clear();
  // The sheet is the blank's: a punch part's own section (a rigid tool's)
  // serves only when the deck gives the blank none.
  const DynaSection *sheet = d->blank_section;
  if (PartCount(d) > 0) {
    for (int i = 0; i < d->part_list->count; ++i) {
      const DynaPart &p = d->part_list->parts[i];
      w->groups.push_back({p.material, sheet ? sheet : p.section});
    }
  } else {
    const DynaMaterial *mat = d->blank_material;
    if (!mat && d->materials && d->materials->count > 0) mat = &d->materials->records[0];
    if (!sheet && d->sections && d->sections->count > 0) sheet = &d->sections->records[0];
    w->groups.push_back({mat, sheet});
  }
  for (const KmiGroup &g : w->groups) {
    if (!g.material || !g.section) {
      // Part links are checked when the mesh is read; this is the deck without parts.
      std::snprintf(d->fault.text, sizeof d->fault.text, "the deck gives no %s of the blank",
                    g.material ? "*SECTION_SHELL" : "*MAT_037 material");
      return DYNA_NO_SECTION_OR_MATERIAL;
    }
    int rc = CheckGroupValues(w, g);
    if (rc == 0) rc = CheckHardeningCurve(w, g.material);
    if (rc) return rc;
  }
  return 0;
}

void KmiWarnBlankSheets(const KmiWriter *w) {
  const Dyna *d = w->dyna;
  const DynaPartList *blank = d->blank_parts;
  if (!blank || !d->blank_section) return;
  const double sheet = KmiSheetThickness(d->blank_section);
  for (int i = 1; i < blank->count; ++i) {
    const DynaPart &p = blank->parts[i];
    if (!p.section || KmiSheetThickness(p.section) == sheet) continue;
    std::printf(" Warning: the blank has sections of two thicknesses, %g (part %d, section %d) and %g (part %d, "
                "section %d); the sheet is %g\n",
                sheet, blank->parts[0].id, d->blank_section->id, KmiSheetThickness(p.section), p.id, p.section->id,
                sheet);
    return;
  }
}

int KmiElementGroup(const KmiWriter *w, const DynaElement *e) {
  const DynaPartList *pl = w->dyna->part_list;
  if (!e->part || !pl || e->part < pl->parts || e->part >= pl->parts + pl->count) return 1;
  return static_cast<int>(e->part - pl->parts) + 1;
}

int WriteBlockV(KmiWriter *w) {
  KmiTitle(w, "block V Material Properties\n");
  int number = 0;
  for (const KmiGroup &g : w->groups) WriteGroup(w, ++number, g);
  // The solver takes the last material as an extra one beyond the elements'.
  WriteGroup(w, number + 1, w->groups.front());
  KmiSeparator(w);
  return 0;
}

int WriteBlockXXVI(KmiWriter *w) {
  KmiTitle(w, "block XXVI: User Defined Stress-Strain Curves\n");
  // The solver reads one header per element material, then the points.
  int number = 0;
  for (const KmiGroup &g : w->groups) {
    const DynaCurve *c = g.material->curve;
    std::fprintf(w->out, "%d %d 0 0 0 0.00000 0.00000 \"UDSSC\" \"TORVANEX_DATA\"\n", ++number,
                 KmiCurveUsable(c) ? c->point_count : 0);
  }
  for (const KmiGroup &g : w->groups) {
    const DynaCurve *c = g.material->curve;
    if (!KmiCurveUsable(c)) continue;
    for (int j = 0; j < c->point_count; ++j)
      std::fprintf(w->out, "%f %f\n", CurveX(c, j), CurveY(c, j, w->units.stress));
  }
  KmiSeparator(w);
  return 0;
}

int WriteBlockXXIX(KmiWriter *w) {
  const Dyna *d = w->dyna;
  const int parts = PartCount(d);
  KmiTitle(w, "block XXIX: Friction Table\n");
  std::fprintf(w->out, "%f 1 %d\n", parts > 0 ? PartFriction(d->part_list->parts[0]) : kDefaultFriction, parts);
  for (int i = 0; i < parts; ++i) std::fprintf(w->out, "%d %f\n", i + 1, PartFriction(d->part_list->parts[i]));
  KmiSeparator(w);
  return 0;
}
