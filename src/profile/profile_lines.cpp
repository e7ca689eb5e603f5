// The line-geometry file "testlin.lin": every profile as a polyline, its
// points also listed one by one, in the large-format line text.
#include <cerrno>
#include <new>
#include <cstdio>
#include <cstdlib>

#include "geometry3d.h"
#include "output_files.h"
#include "profile.h"
#include "profile_output.h"
#include "profile_stage.h"
#include "qalloc.h"

namespace {

int PutCoordinates(const GeometryPoint *p, std::FILE *stream) {
  return std::fprintf(stream, "    % 16.9E    % 16.9E    % 16.9E \n", p->x, p->y, p->z) < 0;
}

int PutRecordNumber(int number, std::FILE *stream) { return std::fprintf(stream, "LINE%7i \n", number) < 0; }

// Appends a copy of the point to the curve and another to the container.
bool AddPoint(const GeometryPoint *p, Curve *curve, Geometry_3D *container) {
  GeometryPoint *on_curve = CopyGeometryPoint(p);
  GeometryPoint *single = CopyGeometryPoint(p);
  if (!on_curve || !single) {
    std::free(on_curve);
    std::free(single);
    throw std::bad_alloc();
  }
  DefineDoubleListCurvePoints(curve, on_curve, &curve->num_points);
  DefineDoubleListSinglePoints(container, single, &container->num_points);
  return true;
}

// Each segment gives its start point and the samples linked after it; the
// last segment's end point closes the polyline.
bool AddProfilePolyline(const Profile *profile, Geometry_3D *container) {
  Curve *curve = QenMake<Curve>();
  if (!curve) throw std::bad_alloc();
  DefineDoubleListSingleCurves(container, curve, &container->num_curves);
  for (const Line_Arc *s = profile->first_seg; s; s = s->next) {
    if (!s->start || !AddPoint(s->start, curve, container)) return false;
    if (!ArcSampled(s)) continue;
    for (const GeometryPoint *p = s->start->next; p; p = p->next) {
      if (!AddPoint(p, curve, container)) return false;
      if (p == s->end) break;
    }
  }
  if (profile->last_seg && profile->last_seg->end && !AddPoint(profile->last_seg->end, curve, container))
    return false;
  return true;
}

bool BuildPolylines(GroupOfProfiles *first_group, Geometry_3D *container) {
  for (GroupOfProfiles *g = first_group; g; g = g->next)
    for (Profile *p = g->first; p; p = p->next)
      if (SmoothProfile(p) != 0 || !AddProfilePolyline(p, container)) return false;
  return true;
}

void ReleaseProfiles(GroupOfProfiles *first_group) {
  for (GroupOfProfiles *g = first_group; g; g = g->next)
    for (Profile *p = g->first; p; p = p->next) FreeArcSamples(p);
  DeleteGroupOfProfiles(first_group);
}

}  // namespace

int WriteTPoints(const GeometryPoint *point, std::FILE *stream, int number) {
  return PutRecordNumber(number, stream) | PutCoordinates(point, stream);
}

int WriteTestPoint(const Geometry_3D *container, std::FILE *stream, int *counter) {
  int failed = 0;
  for (const GeometryPoint *p = container->point_head; p; p = p->next) failed |= WriteTPoints(p, stream, (*counter)++);
  return failed;
}

int WriteTLines(const Curve *curve, std::FILE *stream, int number) {
  int failed = PutRecordNumber(number, stream);
  for (const GeometryPoint *p = curve->first; p; p = p->next) failed |= PutCoordinates(p, stream);
  return failed;
}

int WriteTestLine(const Geometry_3D *container, std::FILE *stream, int counter) {
  int failed = 0;
  for (const Curve *c = container->curve_head; c; c = c->next) failed |= WriteTLines(c, stream, counter++);
  return failed;
}

int WriteTestGeometry(const Geometry_3D *container, const char *file_name, OutputFile *made) {
  if (!container || !file_name) return 1;
  // Made anew (a link or FIFO put under the name during the run is not
  // written through), or as the run's output file without a name yet.
  std::FILE *f = CreateOutputStream(file_name, "w", made);
  if (!f && errno == ENOMEM) throw std::bad_alloc();
  if (!f) return 1;
  int failed = std::fputs("TOLV DATA (LARGE FORMAT) \n", f) < 0;
  failed |= std::fprintf(f, "PART %s \n", "GEOMET") < 0;
  int counter = 1;
  failed |= WriteTestPoint(container, f, &counter);
  failed |= WriteTestLine(container, f, counter);
  failed |= std::ferror(f) != 0;
  failed |= std::fclose(f) != 0;
  return failed ? 1 : 0;
}

int TestingOutput(GroupOfProfiles *first_group, const char *file_name, OutputFile *made) {
  Geometry_3D *container = CreateGeometry_3D();
  int result = 1;
  if (container && file_name && BuildPolylines(first_group, container))
    result = WriteTestGeometry(container, file_name, made);
  DestroyGeometry_3DOnly(container);
  ReleaseProfiles(first_group);
  return result;
}
