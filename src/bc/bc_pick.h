#ifndef QEN_BC_PICK_H
#define QEN_BC_PICK_H
// Screen picking of elements, surface points and line points in the current
// GL view. Window positions of nodes and element centres, the per-element
// ordering keys and skip flags are the caller's: no record holds them.

struct Model;
struct Element;
struct BCLine;
struct BCPoint;

struct BCPickInput {
  const double (*node_win)[3];     // per node id - 1: window x, y, depth
  const double (*centre_win)[3];   // per element id - 1
  const double *elem_key;          // per element: lower keys are tried first
  const unsigned char *elem_skip;  // per element: non-zero leaves it out (may be null)
};

// Largest of minus the barycentric weights of the pixel; negative inside.
double BCPixelDistFromTriangle(const double *pix, const double *a, const double *b, const double *c);
// 1 when the ray from the pixel towards (-10000, -10000) crosses segment pq.
int BCPixelCrossLine(const double *pix, const double *p, const double *q);
// Element under the pixel among the 40 with the nearest window centres; the
// nearest of them when none contains it; 0 without candidates.
int BCFindNearElement(const Model *model, const BCPickInput *in, const double *pix);
// Model point of the pixel on the element's surface. 0, or 1 for a null
// argument or a set outside 0..2.
int BCFindPointInElement(const Model *model, int elem, const double *pix, int set, double *out);
int NatParamInElem(const Element *el, double r, double s, double t, double tol);
// Model point under the pixel; 1 when it lies in the element found.
int BCNearPoint(const Model *model, const BCPickInput *in, const double *pix, int set, double *out);
// Node of the element under the pixel nearest it in the window; its
// coordinates and the pixel distance (1000000.0, node 0 when none).
int BCNearPointSnapNodes(const Model *model, const BCPickInput *in, const double *pix, int set, double *out,
                         double *dist);
// The user line point nearest the pixel; returns the pixel distance
// (1000000.0 and null outputs when there is none).
double BCNearNode(const Model *model, const double *pix, BCLine **line, BCPoint **point);

#endif
