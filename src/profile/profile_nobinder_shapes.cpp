// The passes of the design without binder that give each record its shape:
// the wall angle, the draw bead, two radii, a shelf and a bump, each balanced
// against the horizontal extent of the shape itself.
#include "profile_design.h"
#include "profile_nobinder.h"
#include "profile_shape.h"

namespace {

// The steepest wall angle searched for the shape's edge slope.
float WallBound(const ProfileShape *s) {
  return static_cast<float>(s->beta >= 0.0f ? kShapeHalfPi - s->beta : kShapeSteepestWall);
}

// Horizontal extent of the chain itself, without what lies in front of it.
float OwnExtent(const ProfileShape *s) { return L2_1(s) - s->available - s->drawbead; }

// The wall at the limit, or vertical to the edge when that is flatter.
float WallAtMost(const ProfileDesign *rec) {
  return minimum(static_cast<float>(kShapeHalfPi - rec->edge_slope), rec->shape.wall_limit);
}

void TakeDrawBead(ProfileDesign *rec) {
  const float d = CalculateDrawBead(rec);
  if (d < 0.0f) return;
  rec->shape.state = 1;
  rec->shape.drawbead = d;
}

void DrawBeadRecord(ProfileDesign *rec) {
  ProfileShape &s = rec->shape;
  switch (s.state) {
    case 0:
      // Never reached here: the wall angle pass leaves no record in state 0.
      s.alpha = WallAtMost(rec);
      TakeDrawBead(rec);
      break;
    case -2: {
      s.alpha = WallAtMost(rec);
      const float d = static_cast<float>((double(L1_1(&s)) - 1.5 * double(L2_1(&s))) / 1.5);
      if (d >= 0.0f) {
        s.state = 1;
        s.drawbead = d;
      }
      break;
    }
    case 2:
      s.alpha = s.wall_limit;
      s.horizontal = OwnExtent(&s);
      TakeDrawBead(rec);
      break;
    case 1:
      TakeDrawBead(rec);
      break;
    default:
      break;
  }
}

// A shelf between two blocks at the limit, or, when even no shelf is too
// long, the blocks meeting at a bump angle.
void ShelfRecord(ProfileDesign *rec) {
  ProfileShape s = rec->shape;
  const float depth = s.depth;
  s.type = 4;
  s.upper_depth = s.lower_depth = depth / 2.0f;
  s.alpha = s.wall_limit;
  const float shelf = bisection_shelf_1(&s, 0.0f, 200.0f * depth);
  if (shelf < 0.0f) {
    s.shelf_length = 0.0f;
    const float bump = bisection_3(&s, 0.0f, static_cast<float>(kShapeHalfPi - s.wall_limit));
    if (bump < 0.0f) return;
    s.shelf_length = 0.0f;
    s.bump_angle = bump;
    s.upper_depth = s.lower_depth = depth / 2.0f;
  } else if (shelf > s.r1 + s.r2) {
    rec->shape.state = 3;
    rec->shape.shelf_length = shelf;
    return;
  }
  s.state = 1;
  s.horizontal = OwnExtent(&s);
  rec->shape = s;
}

void BumpRecord(ProfileDesign *rec, float max_shelf) {
  ProfileShape s = rec->shape;
  s.upper_depth = s.depth / 2.0f;
  s.shelf2_length = max_shelf;
  const float excess = s.shelf_length - max_shelf;
  s.shelf_length = 0.0f;
  s.alpha = s.wall_limit;
  s.type = 6;
  s.lower_depth = s.upper_depth;
  const float d = Calculate_Bump(&s, excess);
  if (d >= 0.0f) s.bump_depth = d;
  s.phi = 0.0f;
  s.lower_depth = s.depth - s.upper_depth;
  s.gamma = rec->cursor ? rec->cursor->slope : 0.0f;
  s.horizontal = OwnExtent(&s);
  s.state = 1;
  rec->shape = s;
}

}  // namespace

void CalculateNumProfAlfa(ProfileDesign *first_design, int *solved, int *unsolved, int *within) {
  *solved = *unsolved = *within = 0;
  for (ProfileDesign *rec = first_design; rec; rec = rec->next) {
    ProfileShape &shape = rec->shape;
    ProfileShape s = shape;
    s.type = 2;
    const float alpha = BalancedWallAngle(&s, 0.0f, WallBound(&s));
    if (alpha < 0.0f) {
      shape.state = -2;
      shape.alpha = WallBound(&s);
      ++*unsolved;
      continue;
    }
    shape.alpha = alpha;
    if (alpha <= shape.wall_limit) {
      shape.state = 1;
      shape.type = 2;
      ++*within;
    } else {
      shape.state = 2;
    }
    ++*solved;
  }
}

void CalDrawBAround(ProfileDesign *first_design, float /*z0*/) {
  for (ProfileDesign *rec = first_design; rec; rec = rec->next) DrawBeadRecord(rec);
}

void Calculate_2_radii_nobin(ProfileDesign *first_design, Profile *, int *, int *, int *, float z0) {
  for (ProfileDesign *rec = first_design; rec; rec = rec->next) {
    ProfileShape &shape = rec->shape;
    // Never acts in the design: the wall angle pass leaves no record in state 0.
    if (shape.state != 0) continue;
    shape.depth = rec->part_point[2] - z0;
    ProfileShape s = shape;
    s.type = 2;
    const float alpha = BalancedWallAngle(&s, 0.0f, static_cast<float>(kShapeSteepestWall));
    if (alpha < 0.0f) continue;
    shape.type = 2;
    shape.alpha = alpha;
    if (alpha <= shape.wall_limit) {
      shape.state = 1;
      s.alpha = alpha;
      shape.horizontal = OwnExtent(&s);
    } else {
      shape.state = 2;
    }
  }
}

void Calculate_4_radii_nobin(ProfileDesign *first_design, Profile *, int *, int *, int *) {
  for (ProfileDesign *rec = first_design; rec; rec = rec->next)
    if (rec->shape.state == 2) ShelfRecord(rec);
}

void Calculate_6_radii_new_nobin(ProfileDesign *first_design, Profile *, int *, int *, int *,
                                 float max_shelf) {
  for (ProfileDesign *rec = first_design; rec; rec = rec->next)
    if (rec->shape.state == 3) BumpRecord(rec, max_shelf);
}
