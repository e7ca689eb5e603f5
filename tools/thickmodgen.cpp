// qen_thickmodgen: writes a thickmod example deck "QEN_blank_est.dyn" and
// its mesh file: a rectangular cup punch (class 52), or a flat plate, and a
// flat blank (51) in millimetre, tonne, second. Switches add the test
// variants.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "thickmod_cup.h"

using namespace thickcup;

namespace {

const char kRuler[] = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";
// The offset serves nodes and elements alike. main refuses a cup whose node ids would reach into
// this range.
const int kBlankIds = 100000;  // blank nodes and elements start above this
const int kWideBlankIds = 2000000000;  // the same with --keyword-forms
const int kI10PunchIds = 1000000000;  // punch ids that fill 10 columns, with --i10

// What the command line chooses. Parse fills it and settles the values that depend on each other;
// afterwards the writers only read it.
struct Options {
  std::string out = ".";
  std::string name = "QEN_blank_est";  // deck name without ".dyn"
  CupShape cup;
  // Tells a given --top-rings 5 from the default 5, which Parse replaces by the share that suits
  // --rings.
  bool top_rings_given = false;
  int blank_n = 12;
  bool drawbead = false, lockbead = false, bhf = false, spc = false;
  bool thickness = false, beta = false, reversed = false, no_part_list = false, two_parts = false;
  bool keyword_forms = false, plate = false;
  bool rigid_tool = false, lower_case = false, part_inertia = false, curve_offset = false, i10 = false;
  // Parse sets this to 2.0 for --plate and to 1.2 for --rigid-tool.
  double sheet = 1.0;  // mm
};

// The text is a printf format, so a percent sign meant for the reader is doubled.
void Usage(std::FILE *f) {
  std::fprintf(f,
               "usage: qen_thickmodgen [options]\n"
               "  --out DIR        output directory (default .)\n"
               "  --name NAME      deck NAME.dyn, mesh NAME_mesh.mod (default QEN_blank_est)\n"
               "  --rings N        element rings of the punch, centre to edge (default 16)\n"
               "  --top-rings N    of them on the punch top (default 5 of 16 rings, as many in\n"
               "                   proportion to other --rings)\n"
               "  --blank-n N      blank elements along x (default 12)\n"
               "  --drawbead       a drawbead on a flange ring\n"
               "  --lockbead       lockbead nodes on the outer edge\n"
               "  --bhf            a blankholder-force line on the outer edge\n"
               "  --spc            single-point constraints on two nodes\n"
               "  --thickness      element blocks as *ELEMENT_SHELL_THICKNESS\n"
               "  --beta           element blocks as *ELEMENT_SHELL_BETA\n"
               "  --reversed       punch elements facing down\n"
               "  --no-part-list   no part set or part of the punch, a mesh of one part\n"
               "  --two-parts      the flange as a second punch part with its own material\n"
               "  --keyword-forms  the same model in other forms of the keyword deck: comma\n"
               "                   cards with blank fields, _TITLE options, *INCLUDE_PATH,\n"
               "                   20-column node cards, comma element lines, blank lines,\n"
               "                   blank ids from 2000000001\n"
               "  --plate          the punch a flat 360 x 240 mm plate of 12 x 8 elements,\n"
               "                   the sheet 2 mm (no beads or constraints)\n"
               "  --rigid-tool     the punch part with its own 1 mm section and *MAT_RIGID,\n"
               "                   the blank's sheet 1.2 mm\n"
               "  --lower-case     keywords in lower case, class words as \"Blank\", \"Punch\"\n"
               "  --part-inertia   the two punch parts of --two-parts under one *PART_INERTIA\n"
               "  --curve-offset   the hardening curve 20 MPa high with an ordinate offset\n"
               "                   of -20 on a blank-separated first card\n"
               "  --i10            *NODE %% and *ELEMENT_SHELL %% forms, punch ids from 1000000001\n");
}

// Takes a whole decimal number from lo to 10000 and leaves *out alone on failure.
bool ParseInt(const char *text, int lo, int *out) {
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old value would reject a good
  // number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // An end still at text means no digits were found, as with an empty argument; a character left
  // at end means trailing text, as in "12x".
  if (end == text || *end || errno || v < lo || v > 10000) return false;
  *out = static_cast<int>(v);
  return true;
}

// 0 parsed, 1 help, 2 bad arguments.
int Parse(int argc, char **argv, Options *o) {
  // Switches without a value, each tied to its member of *o. A new one needs only its line here
  // and in Usage.
  struct Flag {
    const char *name;
    bool *value;
  } flags[] = {{"--drawbead", &o->drawbead},   {"--lockbead", &o->lockbead}, {"--bhf", &o->bhf},
               {"--spc", &o->spc},             {"--thickness", &o->thickness}, {"--beta", &o->beta},
               {"--reversed", &o->reversed},   {"--no-part-list", &o->no_part_list},
               {"--two-parts", &o->two_parts}, {"--keyword-forms", &o->keyword_forms},
               {"--plate", &o->plate},         {"--rigid-tool", &o->rigid_tool},
               {"--lower-case", &o->lower_case}, {"--part-inertia", &o->part_inertia},
               {"--curve-offset", &o->curve_offset}, {"--i10", &o->i10}};
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    // Help wins at once, whatever follows it, but an error in an earlier argument has already
    // returned 2.
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) return 1;
    bool known = false;
    for (const Flag &f : flags)
      if (!std::strcmp(a, f.name)) *f.value = known = true;
    if (known) continue;
    // What is no switch must be an option with a value, so a last argument standing alone is an
    // error, known or not.
    if (k + 1 >= argc) return 2;
    const char *v = argv[++k];
    if (!std::strcmp(a, "--out")) o->out = v;
    else if (!std::strcmp(a, "--name")) o->name = v;
    else if (!std::strcmp(a, "--rings")) { if (!ParseInt(v, 3, &o->cup.rings)) return 2; }
    else if (!std::strcmp(a, "--top-rings")) { if (!ParseInt(v, 1, &o->cup.top_rings)) return 2; o->top_rings_given = true; }
    else if (!std::strcmp(a, "--blank-n")) { if (!ParseInt(v, 1, &o->blank_n)) return 2; }
    else return 2;
  }
  // Done after the loop, so that the order of --rings and --top-rings does not matter. For --rings
  // 32 it gives (5 * 32 + 8) / 16 = 10.
  if (!o->top_rings_given) o->cup.top_rings = ProportionalTopRings(o->cup.rings);
  if (o->plate) o->sheet = 2.0;
  // Comes after the plate's thickness, so with both switches the sheet is 1.2 mm.
  if (o->rigid_tool) o->sheet = 1.2;
  // The inertia form writes two punch parts, so the elements and the second material have to
  // follow suit.
  if (o->part_inertia) o->two_parts = true;
  const bool beads = o->drawbead || o->lockbead || o->bhf || o->spc;
  // At least two rings must remain beyond the top for wall and flange. Thickness and beta each
  // choose the element keyword, so only one can hold. Beads and constraints pick nodes by the
  // cup's rings, which the plate does not have.
  return o->cup.top_rings + 2 <= o->cup.rings && !(o->thickness && o->beta) && !(o->plate && beads) ? 0 : 2;
}

// A card of the values in their fixed fields, or comma-separated with
// --keyword-forms, where a value written as blank ("") leaves its field
// empty.
void Card(std::FILE *f, const Options &o, const std::vector<std::string> &values, int width) {
  // In fixed form the width is a minimum: shorter values are right-justified and an empty one
  // becomes blanks, but a value longer than the field would push the later fields out of their
  // columns.
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (o.keyword_forms) std::fprintf(f, "%s%s", k ? "," : "", values[k].c_str());
    else std::fprintf(f, "%*s", width, values[k].c_str());
  }
  std::fprintf(f, "\n");
}

// The format must hold exactly one conversion for a double. The result is cut at 63 characters.
std::string Text(const char *format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string Text(int v) { return std::to_string(v); }

// The keyword line, and the title card of its _TITLE option.
void Keyword(std::FILE *f, const Options &o, const char *keyword, const char *title) {
  // The title reaches the deck only with --keyword-forms; the plain form drops it, since a title
  // line there would be read as the first card.
  if (o.keyword_forms) std::fprintf(f, "%s_TITLE\n%s\n", keyword, title);
  else std::fprintf(f, "%s\n", keyword);
}

void Curve(std::FILE *f, const Options &o, int id, const std::vector<std::pair<double, double>> &points,
           double offset = 0.0) {
  // The ordinates are written less the offset, and the first card carries the offset that brings
  // them back: with -20 the yield stress 180 is written as 200, and 200 - 20 is 180 again. The
  // points keep their usual cards in both cases.
  Keyword(f, o, "*DEFINE_CURVE", "curve");
  std::fprintf(f, "$     lcid      sidr       sfa       sfo      offa      offo    dattyp\n");
  // In the comma form a zero offset is left as an empty field, so a reader has to supply the
  // default itself.
  const std::string zero = o.keyword_forms ? "" : Text("%.3f", 0.0);
  // Blank-separated, the offset and the scale factor starting with a sign and a point.
  if (offset != 0.0) std::fprintf(f, "%d 0 1.0 .1e1 0.0 %g 0\n", id, offset);
  else Card(f, o, {Text(id), o.keyword_forms ? "" : "0", Text("%.3f", 1.0), Text("%.3f", 1.0), zero, zero, "0"}, 10);
  std::fprintf(f, "$                 a1                  o1\n");
  for (const auto &p : points) Card(f, o, {Text("%.6f", p.first), Text("%.6f", p.second - offset)}, 20);
}

// Steel in tonne, millimetre and second: density 7.85e-9 and moduli in MPa. The callers pass a
// yield stress equal to the first ordinate of the hardening curve, 180 with curve 100 and 240 with
// curve 101; keep the pairs in step.
void Material(std::FILE *f, const Options &o, int id, double yield, int curve) {
  Keyword(f, o, "*MAT_TRANSVERSELY_ANISOTROPIC_ELASTIC_PLASTIC", "sheet steel");
  std::fprintf(f, "$      mid        ro         e        pr      sigy      etan         r     hlcid\n");
  Card(f, o, {Text(id), Text("%.3E", 7.85e-9), Text("%.1f", 210000.0), Text("%.3f", 0.3), Text("%.1f", yield),
              o.keyword_forms ? "" : Text("%.1f", 0.0), Text("%.3f", 1.6), Text(curve)},
       10);
}

// Title and id card without the keyword, so that *PART and *PART_INERTIA can share them and
// several parts can stand under one keyword.
void PartCards(std::FILE *f, const Options &o, const char *title, int pid, int sid, int mid) {
  std::fprintf(f, "%s\n$      pid     secid       mid\n", title);
  Card(f, o, {Text(pid), Text(sid), Text(mid)}, 10);
}

// The material comes before the section in the arguments, while the card has the section first.
void Part(std::FILE *f, const Options &o, const char *title, int pid, int mid, int sid = 1) {
  std::fprintf(f, "*PART\n");
  PartCards(f, o, title, pid, sid, mid);
}

// A part's inertia cards; with ircs 1 the card of its inertia frame follows.
void InertiaCards(std::FILE *f, const Options &o, int ircs) {
  // The number of cards depends on ircs: three for 0, four for 1. WriteDeck uses both values under
  // one keyword, so a reader must look at ircs to find where a part ends.
  std::fprintf(f, "$       xc        yc        zc        tm      ircs    nodeid\n");
  Card(f, o, {"0.0", "0.0", "10.0", "0.001", Text(ircs), "0"}, 10);
  std::fprintf(f, "$      ixx       ixy       ixz       iyy       iyz       izz\n");
  Card(f, o, {"1.0", "0.0", "0.0", "1.0", "0.0", "1.0"}, 10);
  std::fprintf(f, "$      vtx       vty       vtz       vrx       vry       vrz\n");
  Card(f, o, {"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}, 10);
  if (ircs == 1) Card(f, o, {"1.0", "0.0", "0.0", "0.0", "1.0", "0.0", "0"}, 10);
}

// The punch's own rigid-tool material and section.
void RigidTool(std::FILE *f, const Options &o) {
  std::fprintf(f, "*MAT_RIGID\n$      mid        ro         e        pr\n");
  // Values of its own, so that a material taken from it would show.
  Card(f, o, {"2", Text("%.3E", 7.8e-9), Text("%.1f", 200000.0), Text("%.3f", 0.28)}, 10);
  std::fprintf(f, "*SECTION_SHELL\n$    secid    elform      shrf       nip\n");
  // The section is 1 mm thick where the blank's sheet is 1.2 mm, so the two cannot be mistaken for
  // each other.
  Card(f, o, {"2", "2", Text("%.3f", 1.0), Text("%.1f", 2.0)}, 10);
  Card(f, o, {Text("%.3f", 1.0), Text("%.3f", 1.0), Text("%.3f", 1.0), Text("%.3f", 1.0)}, 10);
}

// Eight ids go on a line. The line ends after the eighth or the last id, so 16 ids make two full
// lines with no empty one after them. The set stays in fixed columns with --keyword-forms too.
void NodeSet(std::FILE *f, int id, const std::vector<int> &ids) {
  std::fprintf(f, "*SET_NODE_LIST\n$      sid\n%10d\n", id);
  for (std::size_t k = 0; k < ids.size(); ++k)
    std::fprintf(f, "%10d%s", ids[k], k % 8 == 7 || k + 1 == ids.size() ? "\n" : "");
}

// A drawbead contact on node set `set` (slave type 4) with its two curves.
void Drawbead(std::FILE *f, int set, int force_curve, int normal_curve, double depth) {
  // The second side of the contact is part 2, as type 3. The three callers differ in the depth:
  // 4.0 for a drawbead, -4.0 for lockbead nodes and 0.0 for the blankholder force.
  std::fprintf(f, "*CONTACT_DRAWBEAD\n$     ssid      msid     sstyp     mstyp\n%10d%10d%10d%10d\n", set, 2, 4, 3);
  std::fprintf(f, "$       fs        fd        dc        vc\n%10.3f%10.3f%10.3f%10.3f\n", 0.1, 0.0, 0.0, 0.0);
  std::fprintf(f, "$      sfs       sfm       sst       mst\n%10.1f%10.1f%10.1f%10.1f\n", 1.0, 1.0, 0.0, 0.0);
  std::fprintf(f, "$     lcid    lcidnf     dbdth     dfscl\n%10d%10d%10.3f%10.3f\n", force_curve, normal_curve,
               depth, 1.0);
}

std::vector<int> Ids(const std::vector<int> &indices) {
  std::vector<int> out;
  for (int i : indices) out.push_back(i + 1);
  return out;
}

// Four nodes of the outer edge: the midpoints of its sides.
std::vector<int> SideMidpoints(const CupShape &s) {
  // Nodes run row by row, n to a row, with the centre row and column at c. For 16 rings n is 33,
  // and the ids are 529, 561, 17 and 1073: the -x, +x, -y and +y sides in that order, which
  // WriteMesh relies on.
  const int n = 2 * s.rings + 1, c = s.rings;
  return {c * n + 0 + 1, c * n + (n - 1) + 1, 0 * n + c + 1, (n - 1) * n + c + 1};
}

// Closes f; false when a write or the close failed (a full disk).
bool Closed(std::FILE *f) {
  // The flag is taken first because f is gone after fclose. fclose stands first in the return, so
  // the file is closed even after a failed write.
  const bool written = std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}

// Writes everything but the mesh: blank, punch, contacts with their beads, curves, and the include
// of the mesh file. Cards refer to each other by id, so a curve may come after the material that
// uses it. The ids written here have to agree with the part ids WriteMesh gives the elements.
bool WriteDeck(const Options &o, const CupMesh &punch) {
  const std::string path = o.out + "/" + o.name + ".dyn";
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "$ Blank size and thickness deck of a %s, mm t s\n*KEYWORD\n",
               o.plate ? "flat plate" : "rectangular cup");
  std::fprintf(f, "%s$             BLANK\n%s", kRuler, kRuler);
  // The blank is part 1 with section 1 and material 1; punch parts without a section of their own
  // share that section.
  Part(f, o, "blank", 1, 1);
  Material(f, o, 1, 180.0, 100);
  Keyword(f, o, "*SECTION_SHELL", "sheet");
  std::fprintf(f, "$    secid    elform      shrf       nip     propt        qr     icomp\n");
  Card(f, o, {"1", "2", Text("%.3f", 1.0), Text("%.1f", 5.0), Text("%.1f", 1.0), o.keyword_forms ? "" : "0.0", "0"},
       10);
  const std::string t = Text("%.3f", o.sheet);
  std::fprintf(f, "$       t1        t2        t3        t4      nloc\n");
  Card(f, o, {t, t, t, t, Text("%.1f", 0.0)}, 10);
  std::fprintf(f, "%s$             PUNCH\n%s", kRuler, kRuler);
  // Without the list the punch has no part card either, and WriteMesh puts punch and blank
  // elements alike into part 2.
  if (!o.no_part_list) {
    Keyword(f, o, "*SET_PART_LIST", "punch parts");
    std::fprintf(f, "$      sid\n");
    // Set 2 is what the forming contact names as its second side.
    Card(f, o, {"2"}, 10);
    std::fprintf(f, "$     pid1      pid2\n");
    if (o.two_parts) Card(f, o, {"2", "3"}, 10);
    else Card(f, o, {"2"}, 10);
    // Both parts stand under a single *PART_INERTIA keyword, told apart only by the count of their
    // cards.
    if (o.part_inertia) {
      std::fprintf(f, "*PART_INERTIA\n");
      PartCards(f, o, "punch", 2, 1, 1);
      InertiaCards(f, o, 0);
      PartCards(f, o, "punch flange", 3, 1, 2);
      InertiaCards(f, o, 1);
    } else {
      // With --rigid-tool the punch points at material 2 and section 2, the ids RigidTool writes.
      Part(f, o, "punch", 2, o.rigid_tool ? 2 : 1, o.rigid_tool ? 2 : 1);
      if (o.two_parts) Part(f, o, "punch flange", 3, 2);
    }
    // The flange's own material is stronger than the sheet's, 240 against 180 MPa, so a result
    // shows which of the two was used.
    if (o.two_parts) Material(f, o, 2, 240.0, 101);
    if (o.rigid_tool) RigidTool(f, o);
  }
  std::fprintf(f, "%s$             CONTACTS, BEADS AND CURVES\n%s", kRuler, kRuler);
  Keyword(f, o, "*CONTACT_FORMING_ONE_WAY_SURFACE_TO_SURFACE", "forming");
  std::fprintf(f, "$     ssid      msid     sstyp     mstyp\n");
  // Part 1 as type 3 against part set 2 as type 2: the blank against all punch parts in the list.
  Card(f, o, {"1", "2", "3", "2"}, 10);
  std::fprintf(f, "$       fs        fd        dc        vc\n");
  Card(f, o, {Text("%.3f", 0.125), Text("%.3f", 0.0), Text("%.3f", 0.0), Text("%.3f", 0.0)}, 10);
  std::fprintf(f, "$      sfs       sfm       sst       mst\n");
  Card(f, o, {Text("%.1f", 1.0), Text("%.1f", 1.0), Text("%.1f", 0.0), Text("%.1f", 0.0)}, 10);
  if (o.drawbead) {
    Drawbead(f, 10, 200, 201, 4.0);
    // The second ring in from the edge. Ring k of the grid has 8k nodes, so with 16 rings this is
    // ring 14 with 112 nodes, on 14 lines.
    NodeSet(f, 10, Ids(RingNodes(punch, o.cup.rings - 2)));
    Curve(f, o, 200, {{0.0, 0.0}, {1.0, 60.0}, {2.0, 80.0}});
    Curve(f, o, 201, {{0.0, 0.0}, {2.0, 100.0}});
  }
  if (o.lockbead) {
    Drawbead(f, 11, 200, 201, -4.0);
    NodeSet(f, 11, SideMidpoints(o.cup));
    // Curves 200 and 201 serve both bead kinds. They are written here only when the drawbead block
    // has not done so, which keeps each id defined once.
    if (!o.drawbead) Curve(f, o, 200, {{0.0, 0.0}, {1.0, 60.0}, {2.0, 80.0}});
    if (!o.drawbead) Curve(f, o, 201, {{0.0, 0.0}, {2.0, 100.0}});
  }
  if (o.bhf) {
    // This line has curves of its own: the first stays at zero and only the second carries force.
    Drawbead(f, 12, 300, 301, 0.0);
    NodeSet(f, 12, Ids(RingNodes(punch, o.cup.rings)));
    Curve(f, o, 300, {{0.0, 0.0}, {1.0, 0.0}});
    Curve(f, o, 301, {{0.0, 0.0}, {1.0, 100.0}});
  }
  // Effective plastic strain against yield stress, MPa.
  Curve(f, o, 100,
        {{0.0, 180.0}, {0.05, 255.0}, {0.1, 290.0}, {0.2, 335.0}, {0.4, 385.0}, {0.8, 440.0}, {1.5, 500.0}},
        o.curve_offset ? -20.0 : 0.0);
  if (o.two_parts) Curve(f, o, 101, {{0.0, 240.0}, {0.1, 360.0}, {0.3, 450.0}, {1.0, 600.0}});
  // The name has no directory, so the mesh file has to lie beside the deck, where WriteMesh puts
  // it.
  std::fprintf(f, "*INCLUDE\n%s_mesh.mod\n", o.name.c_str());
  // A search folder, which names no mesh file.
  if (o.keyword_forms) std::fprintf(f, "*INCLUDE_PATH\n.\n");
  std::fprintf(f, "*END\n");
  return Closed(f);
}

// Writes one element block. id0 offsets element and node ids alike, so it must be the value Nodes
// was given for the same mesh.
void Elements(std::FILE *f, const Options &o, const CupMesh &m, int id0, int pid0, bool reverse) {
  const char *keyword = o.thickness ? "*ELEMENT_SHELL_THICKNESS" : o.beta ? "*ELEMENT_SHELL_BETA" : "*ELEMENT_SHELL";
  std::fprintf(f, "%s%s\n$    eid     pid      n1      n2      n3      n4\n", keyword, o.i10 ? " %" : "");
  for (std::size_t e = 0; e < m.quads.size(); ++e) {
    std::array<int, 4> q = m.quads[e];
    // Listing the corners backwards turns the normal over and leaves the surface as it is.
    if (reverse) q = {q[3], q[2], q[1], q[0]};
    // The flange's quadrilaterals go from part 2 to part 3. A blank written as part 2 is not
    // affected, since BuildBlank marks all its cells 0.
    const int pid = pid0 + (o.two_parts && pid0 == 2 ? m.part[e] : 0);
    const char *format = o.keyword_forms ? "%d,%d,%d,%d,%d,%d\n"
                         : o.i10         ? "%10d%10d%10d%10d%10d%10d\n"
                                         : "%8d%8d%8d%8d%8d%8d\n";
    std::fprintf(f, format, id0 + static_cast<int>(e) + 1, pid, id0 + q[0] + 1, id0 + q[1] + 1, id0 + q[2] + 1,
                 id0 + q[3] + 1);
    // These two keywords take a second card per element: a value of 1.0 at each of the four
    // corners, then a fifth field of 0.0.
    if (o.thickness || o.beta) std::fprintf(f, "%16.6f%16.6f%16.6f%16.6f%16.6f\n", 1.0, 1.0, 1.0, 1.0, 0.0);
    // One empty line in the middle of the block. The cup's 1024 quadrilaterals have it after the
    // 513th.
    if (o.keyword_forms && e == m.quads.size() / 2) std::fprintf(f, "\n");
  }
}

// Writes node cards without a keyword, so punch and blank can follow each other in one *NODE
// block. The order of m.nodes fixes the ids that the elements, node sets and constraints refer to.
void Nodes(std::FILE *f, const Options &o, const CupMesh &m, int id0) {
  for (std::size_t k = 0; k < m.nodes.size(); ++k) {
    const CupNode &n = m.nodes[k];
    const int id = id0 + static_cast<int>(k) + 1;
    // 20-column cards, as wide-field writers leave them.
    if (o.keyword_forms) std::fprintf(f, "%20d%20.6f%20.6f%20.6f\n", id, n.x, n.y, n.z);
    else if (o.i10) std::fprintf(f, "%10d%16.6f%16.6f%16.6f%10d%10d\n", id, n.x, n.y, n.z, 0, 0);
    else std::fprintf(f, "%8d%16.6f%16.6f%16.6f%8d%8d\n", id, n.x, n.y, n.z, 0, 0);
  }
}

// Where the blank's ids start.
int BlankIds(const Options &o) { return o.keyword_forms ? kWideBlankIds : kBlankIds; }

// Both meshes share one *NODE block, then each gets an element block. Only the punch is turned
// over by --reversed; the blank keeps its orientation.
bool WriteMesh(const Options &o, const CupMesh &punch, const CupMesh &blank) {
  const std::string path = o.out + "/" + o.name + "_mesh.mod";
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "$ Mesh of the %s punch and its blank, mm\n*KEYWORD\n*NODE%s\n",
               o.plate ? "flat plate" : "rectangular cup", o.i10 ? " %" : "");
  std::fprintf(f, "$    nid               x               y               z      tc      rc\n");
  const int blank_ids = BlankIds(o);
  const int punch_ids = o.i10 ? kI10PunchIds : 0;
  Nodes(f, o, punch, punch_ids);
  Nodes(f, o, blank, blank_ids);
  Elements(f, o, punch, punch_ids, 2, o.reversed);
  // Without a part list the converter takes the mesh only when it is of one part.
  Elements(f, o, blank, blank_ids, o.no_part_list ? 2 : 1, false);
  if (o.spc) {
    // The middle of the outer edge's two sides on the axes.
    const std::vector<int> mid = SideMidpoints(o.cup);
    std::fprintf(f, "*BOUNDARY_SPC_NODE\n$    nid     cid    dofx    dofy    dofz   dofrx   dofry   dofrz\n");
    // The -x midpoint lies at y = 0 and is held in y. The -y midpoint after it lies at x = 0 and
    // is held in x, so each node is kept on its axis.
    std::fprintf(f, "%8d%8d%8d%8d%8d%8d%8d%8d\n", mid[0], 0, 0, 1, 0, 0, 0, 0);
    std::fprintf(f, "%8d%8d%8d%8d%8d%8d%8d%8d\n", mid[2], 0, 1, 0, 0, 0, 0, 0);
  }
  std::fprintf(f, "*END\n");
  return Closed(f);
}

// Rewrites the file with its keywords in lower case and the tool words of
// its comment blocks as words ("Blank"), as some pre-processors write them.
bool LowerCaseKeywords(const std::string &path) {
  // Binary reading and writing leave the line ends and all other bytes as they are.
  std::FILE *in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  std::string text;
  // c is an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::getc(in)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(in);
  bool start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only an asterisk in the first column starts a keyword. The line is lowered to its end, while
    // title lines and the include's file name below it keep their case.
    if (start && text[i] == '*') {
      for (std::size_t j = i; j < text.size() && text[j] != '\n'; ++j)
        text[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
    }
    start = text[i] == '\n';
  }
  for (const char *word : {"$             BLANK", "$             PUNCH"}) {
    // Each heading stands once in the deck, so the first find is enough. The mesh file has neither
    // heading, which is no error.
    const std::size_t at = text.find(word);
    if (at == std::string::npos) continue;
    // Offset 15 is the word's second letter, after the dollar sign, the blanks and the capital
    // that stays.
    for (std::size_t j = at + 15; j < at + std::strlen(word); ++j)
      text[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
  }
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  // A short write sets the stream's error flag, which Closed reports.
  std::fwrite(text.data(), 1, text.size(), out);
  return Closed(out);
}

}  // namespace

// Exits with 0 when done or asked for help, 1 when a file cannot be written, and 2 for bad
// arguments or a mesh that cannot be used. Both mesh checks come before the first file is opened,
// so a refused mesh leaves no deck behind.
int main(int argc, char **argv) {
  Options o;
  const int parsed = Parse(argc, argv, &o);
  if (parsed) {
    Usage(parsed == 1 ? stdout : stderr);
    return parsed == 1 ? 0 : 2;
  }
  std::error_code ec;
  // The error code is not looked at: if the directory is missing, opening the deck fails and is
  // reported below.
  std::filesystem::create_directories(o.out, ec);
  // The plate comes from the blank's builder: 12 by 8 cells of 30 mm at z = 0, with all nodes in
  // ring 0.
  const CupMesh punch = o.plate ? BuildBlank(360.0, 240.0, 12, 8, 0.0) : BuildCup(o.cup);
  const CupShape &s = o.cup;
  // Punch ids run from 1 (or past kI10PunchIds), the blank's past BlankIds.
  if (!o.i10 && punch.nodes.size() > static_cast<std::size_t>(BlankIds(o))) {
    // The cup has (2 * rings + 1) squared nodes: 157 rings give 99225, which fit below 100000, and
    // 158 give 100489.
    std::fprintf(stderr,
                 "qen_thickmodgen: --rings %d gives %zu punch nodes, whose ids run into the blank's from %d; "
                 "--rings 157 is the most without --i10 or --keyword-forms\n",
                 s.rings, punch.nodes.size(), BlankIds(o) + 1);
    return 2;
  }
  // The solver stops at the first folded element: such a mesh is no example.
  if (const int folded = FoldedQuads(punch)) {
    std::fprintf(stderr,
                 "qen_thickmodgen: --rings %d with --top-rings %d folds %d quadrilaterals of the punch at the "
                 "corners of its top; give more top rings (%d keep the proportion of 5 in 16) or leave "
                 "--top-rings out\n",
                 s.rings, s.top_rings, folded, ProportionalTopRings(s.rings));
    return 2;
  }
  // Added to the full length and width, so half of it lies on each side. The default cup gives 2 *
  // (6 + 6 + 25 + 20) = 114, a blank of 194 by 164 mm.
  const double reach = o.plate ? 40.0 : 2.0 * (s.nose + s.flange_radius + s.flange + s.depth);
  const double length = (o.plate ? 360.0 : 2.0 * s.half_length) + reach;
  const double width = (o.plate ? 240.0 : 2.0 * s.half_width) + reach;
  // Chosen to keep the cells near square, in whole numbers: 12 * 164 / 194 is 10, plus 1 makes 11.
  // The added 1 also keeps a narrow blank from having no rows.
  const int ny = o.blank_n * static_cast<int>(width) / static_cast<int>(length) + 1;
  // The blank lies 5 mm below z = 0, the height of the punch's flange or of the plate.
  const CupMesh blank = BuildBlank(length, width, o.blank_n, ny, -5.0);
  const std::string stem = o.out + "/" + o.name;
  bool written = WriteDeck(o, punch) && WriteMesh(o, punch, blank);
  // Runs only when both files are complete and closed, since it reads each one back and writes it
  // anew.
  if (written && o.lower_case) written = LowerCaseKeywords(stem + ".dyn") && LowerCaseKeywords(stem + "_mesh.mod");
  if (!written) {
    std::fprintf(stderr, "qen_thickmodgen: cannot write into %s\n", o.out.c_str());
    return 1;
  }
  std::printf("qen_thickmodgen: %zu punch elements, %zu blank elements in %s\n", punch.quads.size(),
              blank.quads.size(), o.out.c_str());
  return 0;
}
