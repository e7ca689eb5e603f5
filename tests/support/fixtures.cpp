/*
 * Makes the models, outlines, streams and temporary folders that tests work on. The grid and plate
 * builders just lay out node positions and connectivity counted from 1 and pass them to
 * BuildModel, which allocates the records and then has edges, centres and normals formed. The
 * outline builders feed MakeOutline in the same way. Models and outlines come back as raw pointers
 * for the caller to release, while PreparedModel, CheckedModel and TempDir clean up in their
 * destructors.
 */
#include "fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include <cmath>

#include "bc.h"
#include "connectivity.h"
#include "meshstatus.h"
#include "mmodel.h"
#include "model.h"
#include "outline.h"
#include "prepare_models.h"
#include "qalloc.h"
#include "topology.h"

// Without labels the nodes are labelled 1, 2, 3 and so on; otherwise labels needs an entry for
// each node, as its length is not checked. Connectivity is stored as given. Returns null when the
// model cannot be created.
Model *BuildModel(const std::vector<std::array<float, 3>> &xyz, const std::vector<FixtureElement> &elems,
                  const std::vector<int> &labels) {
  Model *m = CreateModel(nullptr, 0, 0, 0);
  if (!m) return nullptr;
  m->num_nodes = static_cast<int>(xyz.size());
  m->nodes = QenNew<Node *>(xyz.size() + 1);
  for (std::size_t i = 0; i < xyz.size(); ++i) {
    Node *n = QenNew<Node>();
    // Fills just the first of the node's coordinate sets. A test that needs another, such as the
    // flat blank in coord[3], writes it itself.
    for (int k = 0; k < 3; ++k) n->coord[0][k] = xyz[i][k];
    n->label = labels.empty() ? static_cast<int>(i) + 1 : labels[i];
    if (n->label > m->max_node_label) m->max_node_label = n->label;
    m->nodes[i] = n;
  }
  m->num_elems = static_cast<int>(elems.size());
  m->elements = QenNew<Element *>(elems.size() + 1);
  for (std::size_t i = 0; i < elems.size(); ++i) {
    Element *e = CreateElementRecord(elems[i].kind, static_cast<int>(elems[i].conn.size()));
    for (std::size_t j = 0; j < elems[i].conn.size(); ++j) e->conn[j] = elems[i].conn[j];
    e->label = static_cast<int>(i) + 1;
    m->elements[i] = e;
  }
  // Element labels run from 1 without gaps, so the highest one equals the count.
  m->max_elem_label = m->num_elems;
  // These work from the finished model, so they come after all nodes and elements are in place.
  EdgeFormation(m);
  ElementCenterPosition(m);
  ElementNormalFormation(m);
  return m;
}

Model *BuildGrid(int nx, int ny, float size) { return BuildGrid(nx, ny, size, GridShape{}); }

// Lays the nodes out row by row, nx + 1 to a row, on the plane z + tilt_x * x + tilt_y * y. The
// tilt uses the shifted x and y, so x0 and y0 also change the height.
Model *BuildGrid(int nx, int ny, float size, const GridShape &shape) {
  std::vector<std::array<float, 3>> xyz;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      float x = shape.x0 + i * size, y = shape.y0 + j * size;
      xyz.push_back({x, y, shape.z + shape.tilt_x * x + shape.tilt_y * y});
    }
  std::vector<FixtureElement> elems;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Number of the cell's lower left node, counted from 1. For nx = 3, i = 1, j = 2 it is 2 * 4
      // + 1 + 1 = 10, and the quad is 10, 11, 15, 14, counterclockwise. The two triangles share
      // the diagonal from 10 to 15 and keep that direction.
      int a = j * (nx + 1) + i + 1;
      if (shape.triangles) {
        elems.push_back({ELEM_TRIA3, {a, a + 1, a + nx + 2}});
        elems.push_back({ELEM_TRIA3, {a, a + nx + 2, a + nx + 1}});
      } else {
        elems.push_back({ELEM_QUAD4, {a, a + 1, a + nx + 2, a + nx + 1}});
      }
    }
  return BuildModel(xyz, elems);
}

// Two equal grids at z = 0 and z = 1 that share no nodes. For nx = ny = 1 the upper element is 5,
// 6, 8, 7, its numbers moved on by the four nodes of the lower layer.
Model *TwoLayerGrid(int nx, int ny) {
  std::vector<std::array<float, 3>> xyz;
  for (float z : {0.0f, 1.0f})
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) xyz.push_back({float(i), float(j), z});
  const int layer_nodes = (nx + 1) * (ny + 1);
  std::vector<FixtureElement> elems;
  for (int layer = 0; layer < 2; ++layer)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int a = layer * layer_nodes + j * (nx + 1) + i + 1;
        elems.push_back({ELEM_QUAD4, {a, a + 1, a + nx + 2, a + nx + 1}});
      }
  return BuildModel(xyz, elems);
}

// Returns the model it was given, so calls can be nested, and lets null through. A window that is
// already there is kept.
Model *PrepareForRun(Model *model, bool window) {
  if (!model) return nullptr;
  PrepareRunModel(model);
  if (window && !model->window) model->window = CreateModelWindow(nullptr, 0);
  return model;
}

void DestroyPrepared(Model *model) {
  if (!model) return;
  // The mesh status is reached through the model, so it has to go before the model does.
  if (model->mesh_status) DestroyMeshStatus(model->mesh_status);
  DestroyModel(model);
}

// Makes part the first model of a new group and then adds the binder. The mode words are set
// before ProcessBinderInMModel because that call receives the group as it stands. part must not be
// null.
void GroupForRun(Model *part, Model *binder) {
  MModel *mm = CreateMultipleModel(part, 0);
  part->mmodel = mm;
  mm->mode = QenNew<MModelMode>();
  mm->mode->word[1] = 1;
  mm->binder_mode = 1;
  ProcessBinderInMModel(mm, binder);
}

// A null model is allowed, since PrepareForRun and DestroyPrepared both accept it.
PreparedModel::PreparedModel(Model *m, bool window) : model(PrepareForRun(m, window)) {}

PreparedModel::~PreparedModel() { DestroyPrepared(model); }

std::string DataPath(const std::string &name) { return std::string(QEN_TEST_DATA) + "/" + name; }

// Gives path and content of each entry. The order is whatever the file system returns, so tests
// must not rely on it. Binary mode keeps line ends as stored, and a missing folder throws.
std::vector<std::pair<std::string, std::string>> DataFolderFiles(const std::string &folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto &entry : std::filesystem::directory_iterator(DataPath(folder))) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().string(),
                       std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  return files;
}

// A plate of 4 by 4 cells without the four around its centre, which leaves 24 nodes and 12 quads.
// fill = 1 adds the centre node and a triangle reaching into the hole; fill = 2 adds a triangle
// across a corner of the hole, on nodes that exist already.
Model *PlateWithHole(bool hole_first, int fill) {
  const bool spike = fill == 1;
  std::vector<std::array<float, 3>> xyz;
  std::map<std::pair<int, int>, int> id;
  for (int j = 0; j <= 4; j++)
    for (int i = 0; i <= 4; i++) {
      if (i == 2 && j == 2) continue;
      xyz.push_back({float(i), float(j), 0.0f});
      id[{i, j}] = (int)xyz.size();
    }
  // The centre node is added last, as number 25, so the other nodes have the same numbers with and
  // without it.
  if (spike) {
    xyz.push_back({2, 2, 0});
    id[{2, 2}] = (int)xyz.size();
  }
  std::vector<FixtureElement> elems;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      if ((i == 1 || i == 2) && (j == 1 || j == 2)) continue;
      std::vector<int> conn = {id[{i, j}], id[{i + 1, j}], id[{i + 1, j + 1}], id[{i, j + 1}]};
      if (hole_first && i == 1 && j == 0) {
        // The quad below the hole is turned from 2, 3, 8, 7 to 8, 7, 2, 3 and put in front. Thus
        // the first edge of the first element lies on the hole's border.
        std::rotate(conn.begin(), conn.begin() + 2, conn.end());
        elems.insert(elems.begin(), {ELEM_QUAD4, conn});
      } else {
        elems.push_back({ELEM_QUAD4, conn});
      }
    }
  if (spike) elems.push_back({ELEM_TRIA3, {id[{1, 1}], id[{2, 1}], id[{2, 2}]}});
  if (fill == 2) elems.push_back({ELEM_TRIA3, {id[{1, 1}], id[{2, 1}], id[{1, 2}]}});
  return BuildModel(xyz, elems);
}

// Links model and mesh status both ways. Unlike PreparedModel it needs a model that is not null,
// as it writes to it at once.
CheckedModel::CheckedModel(Model *m) : model(m), ms(CreateMeshStatus()) {
  ms->model = model;
  model->mesh_status = ms;
}

CheckedModel::~CheckedModel() {
  DestroyMeshStatus(ms);
  DestroyModel(model);
}

File TextStream(const std::string &text) {
  std::FILE *f = std::tmpfile();
  if (f) {
    std::fputs(text.c_str(), f);
    // Going back to the start is also what C requires between writing to a stream and reading from
    // it.
    std::rewind(f);
  }
  return File(f);
}

// Reads from the start wherever the stream stood, and leaves it at the end. Lines longer than the
// buffer arrive in pieces and are joined again.
std::string ReadAll(std::FILE *f) {
  std::rewind(f);
  std::string s;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) s += buf;
  return s;
}

// Keeps the line end and gives an empty string at the end of the file.
std::string NextLine(std::FILE *f) {
  char buf[1024];
  return std::fgets(buf, sizeof buf, f) ? buf : "";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qen_test_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable copy that ends in a zero
  // byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char *made = mkdtemp(buf.data());
  dir = made ? made : pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The form with an error code reports a failed removal there instead of throwing out of a
  // destructor.
  std::filesystem::remove_all(dir, ec);
}

std::string TempDir::Path(const std::string &name) const { return (dir / name).string(); }

std::string TempDir::Write(const std::string &name, const std::string &text) const {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(Path(name), std::ios::binary) << text;
  return Path(name);
}

std::string TempDir::Read(const std::string &name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string &name) const { return std::filesystem::exists(dir / name); }

std::vector<std::pair<int, unsigned int>> FailureEntries(const CheckListLink *list) {
  std::vector<std::pair<int, unsigned int>> out;
  for (; list; list = list->next) out.push_back({list->id, list->checks});
  return out;
}

// Builds a mask to compare with the second value of FailureEntries: checks 0 and 3 give 1 + 8 = 9.
// Numbers must lie between 0 and 31.
unsigned int CheckBits(std::initializer_list<int> checks) {
  unsigned int mask = 0;
  for (int c : checks) mask |= 1u << c;
  return mask;
}

// Makes one Outline per segment, each with two points of its own, so a corner shared by two
// segments is stored twice. The list stays open at both ends. An empty input still gives one
// Outline, without points.
Outline *MakeOutline(const std::vector<std::array<FixturePoint, 2>> &segments) {
  Outline *head = CreateOutline();
  Outline *tail = nullptr;
  for (const auto &seg : segments) {
    Outline *o = tail ? CreateOutline() : head;
    BCPoint *prev = nullptr;
    for (const FixturePoint &fp : seg) {
      BCPoint *p = CreateBCPoint();
      for (int k = 0; k < 3; ++k) {
        p->pos[k] = fp.pos[k];
        p->offset_dir[k] = fp.dir[k];
      }
      p->node = fp.node;
      p->prev = prev;
      if (prev)
        prev->next = p;
      else
        o->points = p;
      prev = p;
    }
    if (tail) {
      tail->next = o;
      o->prev = tail;
    }
    tail = o;
  }
  return head;
}

// Closes the shape by position: the last segment runs back to the first point, but the list is not
// made a ring. With four points and first_node 5 the last segment goes from node 8 to node 5; with
// first_node 0 all nodes are 0.
Outline *ClosedOutline(const std::vector<std::array<float, 3>> &points, int first_node) {
  std::vector<std::array<FixturePoint, 2>> segs;
  const int n = static_cast<int>(points.size());
  auto node = [&](int i) { return first_node ? first_node + i : 0; };
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    segs.push_back({FixturePoint{points[i], {0, 0, 0}, node(i)}, FixturePoint{points[j], {0, 0, 0}, node(j)}});
  }
  return MakeOutline(segs);
}

Outline *UnitSquareOutline() {
  // Makes the diagonal offset directions, which point away from the square at each corner, one
  // unit long.
  const float h = static_cast<float>(1.0 / std::sqrt(2.0));
  const FixturePoint c[4] = {{{0, 0, 0}, {-h, -h, 0}, 1},
                             {{1, 0, 0}, {h, -h, 0}, 2},
                             {{1, 1, 0}, {h, h, 0}, 3},
                             {{0, 1, 0}, {-h, h, 0}, 4}};
  return MakeOutline({{c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}});
}

// When closed, the side from (7, 2) to (5, 2) crosses the one from (6, 0) to (6, 4) at (6, 2). The
// small loop there runs clockwise, the large one counterclockwise.
std::vector<std::array<float, 3>> FigureEightPoints() {
  return {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {7, 4, 0}, {7, 2, 0}, {5, 2, 0}, {4, 6, 0}, {0, 6, 0}};
}

Outline *SixLineOutline(float angle_deg, int concave_at) {
  const double a = angle_deg * 3.14159265358979 / 180.0;
  const float bx = static_cast<float>(-std::cos(a)), by = static_cast<float>(-std::sin(a));
  // The concave corner is base[1]: east into it, then back at the angle.
  const std::array<float, 3> base[6] = {{-1, 0, 0}, {0, 0, 0}, {bx, by, 0}, {2, by, 0}, {2, 2, 0}, {-1, 2, 0}};
  std::vector<std::array<float, 3>> pts;
  // Shifts the list so that the concave corner comes at index concave_at. The second modulo is
  // needed because % keeps the sign: for concave_at = 3 and i = 0, -2 becomes 4, and i = 3 gives
  // base[1].
  for (int i = 0; i < 6; ++i) pts.push_back(base[((i - concave_at + 1) % 6 + 6) % 6]);
  return ClosedOutline(pts);
}

std::vector<std::array<float, 3>> StartPoints(const Outline *list) {
  std::vector<std::array<float, 3>> out;
  // Ends at null or on coming back to the first segment, so open lists and rings both work.
  // Segments without points are passed over here, whereas SegmentCount counts them.
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next)
    if (s->points) out.push_back({s->points->pos[0], s->points->pos[1], s->points->pos[2]});
  return out;
}

int SegmentCount(const Outline *list) {
  int n = 0;
  for (const Outline *s = list; s; s = s->next == list ? nullptr : s->next) ++n;
  return n;
}
