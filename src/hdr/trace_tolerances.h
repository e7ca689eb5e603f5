#ifndef QEN_TRACE_TOLERANCES_H
#define QEN_TRACE_TOLERANCES_H
// The tolerances of the binder trace and of the landings on it, side by
// side, each against the 0.001 in to which the profile file and its tests
// hold a landing to the binder: a change to one shows its neighbours.

// The file's unit: its tests allow a landing this far off the binder.
constexpr double kFileUnit = 0.001;

// A cut point within this share of its edge's length (as the section's
// viewer sees the edge) counts as at the edge's end node: on a 0.3 in edge
// 0.03 of the file's unit. The third node of a sliver beside an edge that
// lies along the plane may count so too, which gives the cut two routes
// between the edge's ends; the linking then walks on along the section
// (kEndLevel) rather than back along the other route.
constexpr float kNodeShare = 1e-4f;

// A piece of the cut without extent along the section (a face standing
// straight down under the binder's fold) within this of the level of an
// end of the section stands at that end, and two cut points within it of
// one level stand at one place along the section (a step between them goes
// neither on nor back): 0.1 of the file's unit, well above the rounding of
// an end on the binder's outline and of a face's nodes in 8 columns.
constexpr double kEndLevel = 0.1 * kFileUnit;

// Two diagonals of a quadrilateral closer than this in height cross on one
// plane: 0.4 of the file's unit, well above the rounding of coordinates in
// 8 columns.
constexpr double kWarpedGap = 0.4 * kFileUnit;

// The file's tests call a final straight vertical when its run is within
// the file's unit and its rise is not, so a trace segment is taken as
// vertical well before either: its run along the section within this share
// of its chord (2 of the file's unit per inch, 0.115 degrees from the
// vertical), or within it for a final straight's length while that straight
// rises more than the least rise (0.5 of the file's unit per inch). No
// landing lies on a vertical segment; a face at 89 degrees (17 of the
// file's unit per inch) is none and takes the landings a final straight can
// lie on, as the file's tests do.
constexpr double kVerticalRun = 2.0 * kFileUnit;
constexpr double kLeastRise = 0.5 * kFileUnit;

// The width to which the shape and landing searches close their brackets:
// the file's unit.
constexpr double kSearchWidth = kFileUnit;

// How far a final straight may stand off the binder, above it or into it,
// anywhere over the binder's outline: 45 of the file's unit. A straight L
// long along a chord h long of a binder curved R ends up to L (L + h) / 2R
// off it: on R 40, 0.0125 for a 1 in straight along its tangent, 0.025 to
// 0.045 along chords of 1 to 2.6 in (a corner's section across the cells of
// a cylinder), and that is a landing; the 0.05 of a straight 0.22 in past
// the start of a fillet of radius 0.5, or running into a bead, is not.
constexpr double kStraightOffBinder = 45.0 * kFileUnit;

// How much further out the part's blank may lie, as the solve lays it on a
// binder whose edge turns down (a fillet, a face), when that binder reaches
// further: 50 of the file's unit. The gmsh binders of 2 in beyond the rim,
// made 0.78 wider, move it by up to 44 of the unit, and a balance on the
// flat by about three times that; a reach that lands sections with this
// much less material before them lands them on such a binder.
constexpr double kTurnedEdgeBlankShift = 50.0 * kFileUnit;

#endif
