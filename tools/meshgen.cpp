// qen_meshgen: writes the pfgen example inputs (see meshgen_lib.h).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "meshgen_lib.h"

using namespace meshgen;

namespace {

// The stream is the caller's choice: main sends the text to stdout when help was asked for and to
// stderr after bad input. The defaults quoted in it are plain text, not read from Options, so a
// changed default has to be changed here as well.
void PrintUsage(FILE *f) {
  // The adjacent literals join into one string that is also the format, so a percent sign added to
  // the text must be doubled.
  std::fprintf(f,
      "usage: qen_meshgen [options]\n"
      "  --out DIR          output directory (default .)\n"
      "  --length L         punch face length in x, in (default 12)\n"
      "  --width W          punch face width in y, in (default 8)\n"
      "  --depth D          pan depth, in (default 3)\n"
      "  --radius R         corner radius at the face, in (default 1.5)\n"
      "  --draft A          wall draft from vertical, degrees (default 10)\n"
      "  --fillet F         fillet between face and wall, in, 0 for none (default 0.5)\n"
      "  --rim-fillet F     fillet between wall and rim, in, turning the wall outwards\n"
      "                     (default 0: none)\n"
      "  --rim-angle A      with --rim-fillet, the wall's angle above the horizontal\n"
      "                     at the rim, degrees, below 90 - draft (default 0: level)\n"
      "  --margin M         binder overhang beyond the rim, in (default 8)\n"
      "  --nx N             elements along the straight sides in x (default 36)\n"
      "  --ny N             elements along the straight sides in y (default 20)\n"
      "  --nz N             elements up the straight wall (default 10)\n"
      "  --nfillet N        elements across each fillet (default 4)\n"
      "  --ncorner N        elements around each corner, even (default 10)\n"
      "  --nring N          face rings around the core grid (default 4)\n"
      "  --binder-n N       binder elements along x (default 30)\n"
      "  --binder-radius R  a cylindrical binder of radius R about a line along y,\n"
      "                     rising away from x 0 (falling for a negative R), the\n"
      "                     rim on it (default 0: flat)\n"
      "  --binder-radius-y R\n"
      "                     the same about a line along x, rising away from y 0; with\n"
      "                     --binder-radius a doubly curved binder, the rim on it\n"
      "  --binder-rx R      the binder alone curved in x with radius R (rising away\n"
      "                     from x 0, falling for a negative R); the rim stays flat\n"
      "  --binder-ry R      the same in y; with --binder-rx of the other sign a saddle\n"
      "  --binder-tilt A    the binder alone tilted A degrees, rising towards +x\n"
      "  --binder-skirt W   a skirt W wide in top view around the binder's edge,\n"
      "                     turning up from it (default 0: none)\n"
      "  --binder-skirt-angle A\n"
      "                     the skirt's rise, degrees above the binder, below 90\n"
      "  --binder-size S    binder cells of about S in place of --binder-n, the grid\n"
      "                     lines running through the rim nodes' sections on the\n"
      "                     straight sides (every one of them at the rim's spacing)\n"
      "  --binder-mesh K    the binder in quad (quadrilaterals, default) or tri\n"
      "                     (each cell two triangles)\n"
      "  --binder-warp W    binder nodes lifted and lowered by W alternately, every\n"
      "                     quadrilateral warped\n"
      "  --binder-cone A    the binder alone a cone about the z axis rising away at A\n"
      "                     degrees (falling for a negative A)\n"
      "  --bead-height H    a draw-bead ridge on the binder around the rim, H high,\n"
      "  --bead-width W     W wide, its crest B beyond the rim (all three or none)\n"
      "  --bead-distance B\n"
      "  --binder-edge-drop D\n"
      "                     the binder's outer edge turning down by D\n"
      "  --binder-edge-angle A\n"
      "                     its angle below the horizontal, degrees, up to 90\n"
      "                     (default 90: straight down)\n"
      "  --binder-edge-shift F\n"
      "                     the edge's inner rows moved F of a cell along the edge\n"
      "                     (-1 < F < 1), out of the plate's columns\n"
      "  --binder-edge-fillet R\n"
      "                     the edge turning straight down through a fillet of\n"
      "                     radius R, within the binder's outline\n"
      "  --notch-length A   an L-shaped face: A cut from the face's (+x, +y) corner\n"
      "  --notch-width B    in x and B in y, the inner corner concave (both or neither)\n"
      "  --margin-plus-x M  the binder's overhang beyond the rim on the +x side, in;\n"
      "                     negative: the binder ends that far inside the rim\n"
      "                     (default: the margin)\n"
      "  --window-length A  a window (hole) of A in x and B in y in the middle of the\n"
      "  --window-width B   face (both or neither), not with a notch\n"
      "  --window-refine K  the window's edge K times finer than the face around it,\n"
      "                     triangles between (default 2)\n"
      "  --rotate-corners S a random half of the part's elements, drawn with seed S,\n"
      "                     start their corner lists at another corner (default 0:\n"
      "                     none)\n"
      "  --rotate-binder-corners S\n"
      "                     the same for the binder's elements\n"
      "  --nose-down        the part opening upward: rim on top at z 0, face at\n"
      "                     z -depth (default: nose up, face at z depth)\n"
      "  -h, --help         show this text\n");
}

// The whole text must be one finite number: "1.5" passes, while "1.5in" stops strtod at the i and
// is refused. On failure *out keeps its former value.
bool ParseDouble(const char *text, double *out) {
  char *end = nullptr;
  // strtod reports a value out of range through errno and does not clear it on success, so an
  // earlier error would otherwise count against this number.
  errno = 0;
  double v = std::strtod(text, &end);
  // An empty text leaves end at text. The isfinite test is needed because strtod reads "inf" and
  // "nan" without an error; it also keeps NaN out of marginPlusX, where the binder's checks take
  // NaN to mean that no margin was given for the +x side.
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Whole decimal numbers from 0 to 1000000, for both counts and seeds. "12.5" and "1e3" are refused
// because strtol stops before their end. Zero must pass, being the seed for which RotateCorners
// does nothing.
bool ParseInt(const char *text, int *out) {
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // The upper limit also keeps the cast below in range where long is wider than int, and the lower
  // one lets main turn the seeds into unsigned without a change of value.
  if (end == text || *end != '\0' || errno != 0 || v < 0 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// 0 parsed, 1 help requested, 2 bad input (message printed).
int ParseArgs(int argc, char **argv, Options *o) {
  // Each entry ties an option's name to the field of the caller's Options that it fills, so a new
  // numeric option needs only a row here, besides its line in the usage text.
  struct RealOpt { const char *name; double *dst; };
  struct IntOpt { const char *name; int *dst; };
  const RealOpt reals[] = {
      {"--length", &o->length}, {"--width", &o->width}, {"--depth", &o->depth},
      {"--radius", &o->radius}, {"--draft", &o->draft}, {"--fillet", &o->fillet},
      {"--rim-fillet", &o->rimFillet}, {"--rim-angle", &o->rimAngle},
      {"--margin", &o->margin}, {"--binder-radius", &o->binderRadius},
      {"--binder-radius-y", &o->binderRadiusY},
      {"--binder-rx", &o->binderRx}, {"--binder-ry", &o->binderRy}, {"--binder-tilt", &o->binderTilt},
      {"--binder-skirt", &o->binderSkirt}, {"--binder-skirt-angle", &o->binderSkirtAngle},
      {"--notch-length", &o->notchLength}, {"--notch-width", &o->notchWidth},
      {"--margin-plus-x", &o->marginPlusX}, {"--window-length", &o->windowLength},
      {"--window-width", &o->windowWidth}, {"--binder-size", &o->binderSize},
      {"--binder-warp", &o->binderWarp}, {"--binder-cone", &o->binderCone}, {"--bead-height", &o->beadHeight},
      {"--bead-width", &o->beadWidth}, {"--bead-distance", &o->beadDistance},
      {"--binder-edge-drop", &o->edgeDrop}, {"--binder-edge-angle", &o->edgeAngle},
      {"--binder-edge-shift", &o->edgeShift},
      {"--binder-edge-fillet", &o->edgeFillet}};
  const IntOpt ints[] = {
      {"--nx", &o->nx}, {"--ny", &o->ny}, {"--nz", &o->nz}, {"--nfillet", &o->nfillet},
      {"--ncorner", &o->ncorner}, {"--nring", &o->nring}, {"--binder-n", &o->binderN},
      {"--window-refine", &o->windowRefine}, {"--rotate-corners", &o->rotateCorners},
      {"--rotate-binder-corners", &o->rotateBinderCorners}};
  // Options are taken from left to right and stored at once, so one given twice keeps its last
  // value, and a bad one ends the scan with the earlier ones already stored.
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    // Help wins over whatever follows it, but not over an error before it. It counts only where an
    // option is expected: in "--out -h" the -h is the directory's name.
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) return 1;
    // The one option besides help without a value, so it must be handled before the next argument
    // is taken as one.
    if (std::strcmp(a, "--nose-down") == 0) {
      o->noseUp = false;
      continue;
    }
    // This comes before the name is looked up, so an unknown option in last place is also reported
    // as needing a value.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "qen_meshgen: %s needs a value\n", a);
      return 2;
    }
    // The next argument is taken whatever it looks like, which lets negative numbers through:
    // "--binder-cone -5" gives -5. The step of i keeps the value from being read as an option in
    // the next round.
    const char *v = argv[++i];
    // Two flags keep two errors apart: a name that no branch below matches, and a matched name
    // whose value was refused.
    bool known = false, ok = false;
    if (std::strcmp(a, "--out") == 0) {
      known = true;
      o->out = v;
      ok = !o->out.empty();
    }
    if (std::strcmp(a, "--binder-mesh") == 0) {
      known = true;
      ok = std::strcmp(v, "quad") == 0 || std::strcmp(v, "tri") == 0;
      // Also set for a value that is neither word, but ok is then false and the parse ends with 2.
      o->binderTriangles = std::strcmp(v, "tri") == 0;
    }
    // The tables are searched to their end without a break; the names differ, so at most one row
    // matches.
    for (const RealOpt &r : reals)
      if (std::strcmp(a, r.name) == 0) { known = true; ok = ParseDouble(v, r.dst); }
    for (const IntOpt &n : ints)
      if (std::strcmp(a, n.name) == 0) { known = true; ok = ParseInt(v, n.dst); }
    if (!known) {
      std::fprintf(stderr, "qen_meshgen: unknown option %s\n", a);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "qen_meshgen: bad value for %s: %s\n", a, v);
      return 2;
    }
  }
  return 0;
}

}  // namespace

// Exit status is 0 for success or help, 2 for bad options or dimensions and 1 when an output could
// not be written. No mesh is built until every check has passed.
int main(int argc, char **argv) {
  Options o;
  int parsed = ParseArgs(argc, argv, &o);
  if (parsed == 1) {
    PrintUsage(stdout);
    return 0;
  }
  // A check returns its complaint as text, or null when it has none. It is skipped after a failed
  // parse, which has already printed its own message and left the options half filled.
  const char *bad = parsed == 0 ? CheckGeometry(o) : nullptr;
  // The density check runs only on dimensions the geometry check has accepted, and so never
  // replaces that check's message.
  if (bad == nullptr && parsed == 0) bad = CheckDensity(o);
  if (bad != nullptr) std::fprintf(stderr, "qen_meshgen: %s\n", bad);
  if (parsed != 0 || bad != nullptr) {
    PrintUsage(stderr);
    return 2;
  }
  Mesh part = BuildPart(o);
  Mesh binder = BuildBinder(o);
  // Part and binder go through the same bend with the same options, so that the rim still lies on
  // the curved binder.
  BendToBinder(o, &part);
  BendToBinder(o, &binder);
  // The shapes of the binder alone come after the common bend and leave the part as it is. This
  // step also splits the cells into triangles when asked, choosing each diagonal from the node
  // positions, so nothing may move the binder's nodes after it.
  ShapeBinder(o, &binder);
  // The node's index stays valid below, since RotateCorners reorders corners within elements and
  // does not renumber nodes.
  int centre = StrainNode(o, part);
  RotateCorners(static_cast<unsigned>(o.rotateCorners), &part);
  // This has to follow ShapeBinder, which for a triangle mesh empties the quadrilaterals and fills
  // the triangles; rotated earlier, the corners would change which diagonal is the first. Each
  // mesh has its own seed and generator, so rotating one does not alter the draws for the other.
  RotateCorners(static_cast<unsigned>(o.rotateBinderCorners), &binder);
  std::string opts = OptionText(o);
  bool ok = WriteNas(JoinPath(o.out, "QEN_punch_pfg.nas"),
                     {o.noseUp ? "pfgen example part (punch): rectangular drawn pan, nose up"
                                 : "pfgen example part (punch): rectangular drawn pan, nose down",
                      opts}, part);
  // After a failed write the later ones are skipped, and a file already written stays. The title
  // names the first case that applies, bends before shapes: a binder with radius 100 and a tilt of
  // 5 is titled a cylinder through the rim.
  ok = ok && WriteNas(JoinPath(o.out, "QEN_binder_pfg.nas"),
                      {o.binderRadius != 0.0 && o.binderRadiusY != 0.0
                           ? "pfgen example binder: doubly curved through the rim"
                       : o.binderRadius != 0.0 || o.binderRadiusY != 0.0
                           ? "pfgen example binder: cylinder through the rim"
                       : o.binderRx != 0.0 || o.binderRy != 0.0 || o.binderTilt != 0.0 || o.binderSkirt != 0.0 ||
                               o.binderWarp != 0.0 || o.binderCone != 0.0 || o.beadHeight != 0.0 || o.edgeDrop != 0.0
                           ? "pfgen example binder: shaped plate under the rim"
                           : "pfgen example binder: flat plate at the level of the rim",
                       opts},
                      binder);
  ok = ok && WriteConfig(JoinPath(o.out, "QEN_config_pfg.txt"), o, centre);
  if (!ok) return 1;
  // Elements are quadrilaterals and triangles together, as a mesh may hold either kind.
  std::printf("part: %zu nodes, %zu elements; binder: %zu nodes, %zu elements; centre node %d\n",
              part.nodes.size(), part.quads.size() + part.tris.size(), binder.nodes.size(),
              binder.quads.size() + binder.tris.size(),
              centre);
  return 0;
}
