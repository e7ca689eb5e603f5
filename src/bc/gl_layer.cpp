// The only file that includes the GL headers.
#include "gl_layer.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Wraps the GL and GLU calls for reading the view, converting between model and window positions,
// and drawing one trace piece. BCGLReadView takes a snapshot of matrices and viewport, and the two
// projection functions work from that snapshot instead of asking GL again.
void Identity(double *m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

}  // namespace

void BCGLViewDirection(double dir[3]) {
  GLdouble m[16];
  Identity(m);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // GL stores matrices column by column, so these three elements form the third row: the eye's z
  // axis in model coordinates.
  dir[0] = m[2];
  dir[1] = m[6];
  dir[2] = m[10];
}

void BCGLSelectBackBuffer(void) { glDrawBuffer(GL_BACK); }

void BCGLReadView(BCGLView *view) {
  Identity(view->modelview);
  Identity(view->projection);
  view->viewport[0] = 0;
  view->viewport[1] = 0;
  view->viewport[2] = 1;
  view->viewport[3] = 1;
  glGetDoublev(GL_MODELVIEW_MATRIX, view->modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, view->projection);
  glGetIntegerv(GL_VIEWPORT, view->viewport);
}

int BCGLProject(const BCGLView *view, const double p[3], double win[3]) {
  win[0] = win[1] = win[2] = 0.0;
  return gluProject(p[0], p[1], p[2], view->modelview, view->projection, view->viewport, &win[0], &win[1],
                    &win[2]) == GL_TRUE;
}

int BCGLUnProject(const BCGLView *view, const double win[3], double p[3]) {
  p[0] = p[1] = p[2] = 0.0;
  return gluUnProject(win[0], win[1], win[2], view->modelview, view->projection, view->viewport, &p[0], &p[1],
                      &p[2]) == GL_TRUE;
}

void BCGLDrawPiece(const BCGLPieceDrawing *d) {
  // With the depth test off, the piece shows even where the model would cover it.
  glDisable(GL_DEPTH_TEST);
  glColor3fv(d->outline_rgb);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < d->outline_count; ++i) glVertex3fv(d->outline[i]);
  glEnd();
  // GL does not accept a change of point size or line width between glBegin and glEnd, so both are
  // set ahead of their blocks.
  glPointSize(5.0f);
  glColor3fv(d->point_rgb);
  glBegin(GL_POINTS);
  glVertex3dv(d->entry);
  glVertex3dv(d->exit);
  glEnd();
  glLineWidth(3.0f);
  glColor3fv(d->segment_rgb);
  glBegin(GL_LINES);
  glVertex3dv(d->entry);
  glVertex3dv(d->exit);
  glEnd();
  glEnable(GL_DEPTH_TEST);
}
