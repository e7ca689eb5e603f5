// The profile file and the shift of the profiles back by the part offset.
#include <cerrno>
#include <new>
#include <cstdarg>
#include <cstdio>

#include "geometry3d.h"
#include "output_files.h"
#include "profile.h"
#include "profile_stage.h"

namespace {

void Shift(GeometryPoint *p, float offset) {
  if (p) p->z += offset;
}

// Counts failed writes so that one test at the end covers them all.
struct Out {
  std::FILE *f;
  int failed;
};

__attribute__((format(printf, 2, 3))) void Put(Out *out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  if (std::vfprintf(out->f, format, args) < 0) ++out->failed;
  va_end(args);
}

void PutPoint(Out *out, const GeometryPoint *p) {
  if (p) Put(out, "%f %f %f \n", p->x, p->y, p->z);
  else Put(out, "%f %f %f \n", 0.0, 0.0, 0.0);
}

void PutVector(Out *out, const float v[3]) { Put(out, "%f %f %f \n", v[0], v[1], v[2]); }

void PutSegment(Out *out, const Line_Arc *s) {
  const GeometryPoint zero{};
  const GeometryPoint *a = s->start ? s->start : &zero;
  const GeometryPoint *b = s->end ? s->end : &zero;
  Put(out, "%f %f %f %f %f %f \n", a->x, a->y, a->z, b->x, b->y, b->z);
  if (s->centre) Put(out, "%f %f %f %f \n", s->radius, s->centre->x, s->centre->y, s->centre->z);
  else Put(out, "%f %f %f %f \n", -1.0, 0.0, 0.0, 0.0);
}

void PutProfile(Out *out, const Profile *p) {
  Put(out, "%d %d \n", p->start_label, p->arc_count);
  PutPoint(out, p->start);
  PutPoint(out, p->end);
  PutVector(out, p->direction);
  PutVector(out, p->axis);
  PutVector(out, p->vertical);
  PutVector(out, p->normal);
  Put(out, "%d \n", p->segment_count);
  for (const Line_Arc *s = p->first_seg; s; s = s->next) PutSegment(out, s);
}

}  // namespace

void CorrectPartOffset(float offset, GroupOfProfiles *first_group) {
  for (GroupOfProfiles *g = first_group; g; g = g->next) {
    for (Profile *p = g->first; p; p = p->next) {
      Shift(p->start, offset);
      Shift(p->end, offset);
      for (Line_Arc *s = p->first_seg; s; s = s->next) {
        Shift(s->start, offset);
        Shift(s->end, offset);
        Shift(s->centre, offset);
      }
    }
  }
}

int WriteProfilesOut(GroupOfProfiles *first_group, float offset, const char *file_name, OutputFile *made) {
  if (!file_name) return 1;
  // Made anew (a link or FIFO put under the name during the run is not
  // written through), or as the run's output file without a name yet.
  std::FILE *f = CreateOutputStream(file_name, "w", made);
  if (!f && errno == ENOMEM) throw std::bad_alloc();
  if (!f) return 1;
  Out out{f, 0};
  Put(&out, "All the nodes in the original Binder mesh MUST be offset in Z by the offset value \n");
  Put(&out, "positive for upward movement, negative for downward movement \n");
  Put(&out, "for all the nodes, use: Zcoord += z_part_offset \n");
  Put(&out, "Offset value to be used = %f \n", offset);
  for (const GroupOfProfiles *g = first_group; g; g = g->next)
    for (const Profile *p = g->first; p; p = p->next) PutProfile(&out, p);
  if (std::ferror(f)) ++out.failed;
  if (std::fclose(f) != 0) ++out.failed;
  return out.failed ? 1 : 0;
}
