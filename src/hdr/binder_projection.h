#ifndef QEN_BINDER_PROJECTION_H
#define QEN_BINDER_PROJECTION_H
// Top-view and vertical services of the profile stage: binder projection,
// lowering the part onto the binder, and the centroid nodes.

struct Model;

// The largest float stands for "no value".
constexpr float kNoValue = 3.4028235e38f;

float DistanceBetweenTopView(const float a[3], const float b[3]);
float Det3by3Lib(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                 float a33);
int GetPlaneThrough3PointsLib(const float p1[3], const float p2[3], const float p3[3], float abc_out[3],
                              float *d_out);
int InterpolateZ(const float p1[3], const float p2[3], const float p3[3], const float point[3], float *z_out);
int PointInPolyForFloat(float x, float y, const float *polygon, int n);
float ComputeProjectPointOnZ(Model *binder, const float point[3]);
// 0; 1 when a binder is given and no part node projects onto it (offset 0,
// the part stays).
int PositionBinderPart(Model *part, Model *binder, float *offset_out);
int FindCentroidNodeId(Model *model);
int FindGeometricCentroidNodeId2(Model *model);

#endif
