#ifndef QEN_GL_LAYER_H
#define QEN_GL_LAYER_H
// The few GL and GLU calls the line and trace code makes. Neither program
// makes a rendering context, so every query output is pre-filled and stays
// as pre-filled when the call has no context to answer from.

// Viewing direction: elements 2, 6 and 10 of the model-view matrix, the
// matrix pre-filled with the identity, so (0, 0, 1) without a context.
void BCGLViewDirection(double dir[3]);

// Selects the back draw buffer.
void BCGLSelectBackBuffer(void);

// Matrices and viewport of the current view for picking. Pre-filled with the
// identity matrices and the viewport (0, 0, 1, 1).
struct BCGLView {
  double modelview[16];
  double projection[16];
  int viewport[4];
};
void BCGLReadView(BCGLView *view);

// Window position of a model point; the output is pre-filled with 0. 1 when
// GLU projected it, else 0.
int BCGLProject(const BCGLView *view, const double p[3], double win[3]);
// Model point of a window position; the output is pre-filled with 0. 1 when
// GLU unprojected it, else 0.
int BCGLUnProject(const BCGLView *view, const double win[3], double p[3]);

// Immediate-mode drawing of one trace piece, depth test off: the element
// outline as a closed line, the two points, the segment between them.
struct BCGLPieceDrawing {
  const float (*outline)[3];
  int outline_count;
  double entry[3];
  double exit[3];
  float outline_rgb[3];
  float point_rgb[3];
  float segment_rgb[3];
};
void BCGLDrawPiece(const BCGLPieceDrawing *drawing);

#endif
