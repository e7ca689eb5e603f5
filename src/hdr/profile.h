#ifndef QEN_PROFILE_H
#define QEN_PROFILE_H
// Die-face section profiles: one per outer-boundary node of the part, each a
// chain of straight lines and arcs from the part edge down to the binder.

#include "geometry3d.h"

struct Model;
struct MeshStatus;

struct Line_Arc {
  GeometryPoint *start;   // owned
  GeometryPoint *end;     // owned
  GeometryPoint *centre;  // owned; null for a straight line
  float radius;
  Line_Arc *next;
  Line_Arc *prev;
};

struct Profile {
  int arc_count;
  GeometryPoint *start;  // owned
  GeometryPoint *end;    // owned
  float direction[3];    // section direction leaving the part
  float axis[3];         // unit horizontal in-plane axis
  float vertical[3];     // (0, 0, 1)
  float normal[3];       // unit section-plane normal
  float size;            // developed length of the designed profile
  Line_Arc *first_seg;   // owned chain
  Line_Arc *last_seg;
  int start_label;
  int segment_count;
  int crossings;
  int status;            // 2 valid; -3 no segments; -1, -2, 0 rejected
  int cause;             // why it has no chain or was rejected (ProfileCause); 0 while it stands
  Curve *trace;          // owned binder trace, start side first; may be null
  int balanced;          // 1 when its design balances the chain against its material
  float feed;            // available length + draw-bead distance of its design
  Profile *prev;
  Profile *next;
};

struct GroupOfProfiles {
  GroupOfProfiles *next;
  Profile *first;
  Profile *last;
  int quality_code;
};

// List operations, by first/last reference; none reports an error.
void InsertLine_ArcInList(Line_Arc *after, Line_Arc *seg, Line_Arc **first, Line_Arc **last);
void InsertLine_ArcInListBef(Line_Arc *before, Line_Arc *seg, Line_Arc **first, Line_Arc **last);
void InsertProfileInList(Profile *after, Profile *profile, Profile **first, Profile **last);
void ClearALine_Arc(Line_Arc *seg);
void DeleteLine_ArcInList(Line_Arc *seg, Line_Arc **first, Line_Arc **last);
void DeleteListOfLine_Arc(Line_Arc **first, Line_Arc **last);
void DeleteProfileInList(Profile *profile, Profile **first, Profile **last);
void DeleteListOfProfiles(Profile **first, Profile **last);
void DeleteGroupOfProfiles(GroupOfProfiles *group);
// Deletes the profiles of every group of the chain, then frees the group
// nodes themselves (made with calloc); accepts null.
void DestroyGroupsOfProfiles(GroupOfProfiles *group);

// Section planes.
int MeshForCapmx2(Model *part, Curve **boundary_out, Curve **aux_first_out, Curve **aux_last_out);
int DefineProfilePlanes(Model *part, Model *binder, Profile **first_out, Profile **last_out);
int GetEdgeDirections(Model *model, int node, int other_node, float in_plane_normal_out[3],
                      float edge_direction_out[3]);
int GetEdge_ElemBetween2Nodes2(MeshStatus *ms, int node_a, int node_b, int *element_out, int third_node);
int GetNormalInPlaneAwayFromEdge(Model *model, int edge_index, int element, float in_plane_normal_out[3],
                                 float edge_direction_out[3]);
int FindProjectedEndPoints(Profile *profile, float height);
struct TraceElement;
// The binder trace of the chain as a curve of points; with the binder,
// its pieces over warped quadrilaterals follow their two triangles.
Curve *GetLineOnBinder(TraceElement *chain, const Model *binder = nullptr);
void UpdateProfile(Profile *first, Profile *last, float offset);

#endif
