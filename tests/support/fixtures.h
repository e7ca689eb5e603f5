#ifndef QEN_TEST_FIXTURES_H
#define QEN_TEST_FIXTURES_H
// Small hand-made meshes for the tests.

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>
#include <vector>

struct Model;
struct MeshStatus;
struct CheckListLink;
struct Outline;

struct FixtureElement {
  int kind;               // element type code 1, 2, 4 or 5
  std::vector<int> conn;  // 1-based node ids
};

// A model with the given nodes (labels 1..n unless labels are given) and
// elements, its topology built (EdgeFormation), element centres and facet
// normals computed. Destroy with DestroyModel.
Model *BuildModel(const std::vector<std::array<float, 3>> &xyz,
                  const std::vector<FixtureElement> &elems,
                  const std::vector<int> &labels = {});

// An nx by ny grid of unit 4-node quadrilaterals in the z = 0 plane, numbered
// row by row, facing +z.
Model *BuildGrid(int nx, int ny, float size = 1.0f);

// Placement and element form of a grid: node heights z + tilt_x x + tilt_y y,
// the first node at (x0, y0).
struct GridShape {
  float z = 0.0f;
  float tilt_x = 0.0f;
  float tilt_y = 0.0f;
  float x0 = 0.0f;
  float y0 = 0.0f;
  bool triangles = false;  // each cell two 3-node triangles, cut from its first to its third corner
};
Model *BuildGrid(int nx, int ny, float size, const GridShape &shape);
// Two such grids of unit squares, at z = 0 and z = 1 (elements nx ny + 1 on).
Model *TwoLayerGrid(int nx, int ny);

// The profile run's own preparation of a freshly read mesh (mesh status,
// node order, full check: loop 2 then marks the outer boundary; kind 3).
// With window the model also gets a model window, as the binder has in a
// run. Returns the model.
Model *PrepareForRun(Model *model, bool window = false);
// Destroys the mesh status, then the model.
void DestroyPrepared(Model *model);
// Puts part and binder into the part's container as the run does (binder
// mode 1); the binder gets a window. Destroy the binder first.
void GroupForRun(Model *part, Model *binder);

// A prepared model freed with its mesh status.
struct PreparedModel {
  Model *model;
  explicit PreparedModel(Model *m, bool window = false);
  ~PreparedModel();
  PreparedModel(const PreparedModel &) = delete;
  PreparedModel &operator=(const PreparedModel &) = delete;
};

// A model with a mesh status linked both ways; both freed together.
struct CheckedModel {
  Model *model;
  MeshStatus *ms;
  explicit CheckedModel(Model *m);
  ~CheckedModel();
  CheckedModel(const CheckedModel &) = delete;
  CheckedModel &operator=(const CheckedModel &) = delete;
};

// The (id, failed-check mask) pairs of a failure list, head first.
std::vector<std::pair<int, unsigned int>> FailureEntries(const CheckListLink *list);
// The mask with the bits of the given checks.
unsigned int CheckBits(std::initializer_list<int> checks);

// A 4 x 4 plate of unit quadrilaterals with the middle 2 x 2 cut out, a hole
// of 8 edges. With hole_first the first element's first side lies on the
// hole, so the hole is the first loop found. Fill 1 puts a triangle into the
// hole that gives it 9 edges and two 45-degree corners; fill 2 cuts one hole
// corner off with a triangle, leaving 7 edges and no corner below 90 degrees.
Model *PlateWithHole(bool hole_first, int fill);

// ---- Outlines (free with DeleteOutLineList) ----

struct FixturePoint {
  std::array<float, 3> pos;
  std::array<float, 3> dir;  // offset direction
  int node;
};
// One straight segment per entry, each from its first to its second point.
Outline *MakeOutline(const std::vector<std::array<FixturePoint, 2>> &segments);
// The closed polyline through the points: segment i runs from point i to
// point i + 1 (the last back to the first); point i carries node first_node + i
// (0: no nodes) and a zero direction.
Outline *ClosedOutline(const std::vector<std::array<float, 3>> &points, int first_node = 1);
// The unit square (0,0)-(1,0)-(1,1)-(0,1), counter-clockwise, nodes 1-4; each
// point carries the outward unit bisector of its corner.
Outline *UnitSquareOutline();
// The corners of an 8-segment closed outline whose segment 2 (from corner 2
// to corner 3, 1-based) crosses segment 5, looping round segments 3 and 4:
// a local loop as an offset makes it at a notch.
std::vector<std::array<float, 3>> FigureEightPoints();
// A closed counter-clockwise outline of six lines, convex but for one concave
// corner of the given angle (degrees, between the two lines) at the start of
// segment concave_at (0-based): 1 puts it between the head and the second
// segment, 0 between the last segment and the head.
Outline *SixLineOutline(float angle_deg, int concave_at);
// The positions of the segments' start points, head first.
std::vector<std::array<float, 3>> StartPoints(const Outline *list);
// The number of segments of an open list.
int SegmentCount(const Outline *list);

struct FileCloser {
  void operator()(std::FILE *f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A temporary stream holding the text, rewound.
File TextStream(const std::string &text);
// The whole stream from its start.
std::string ReadAll(std::FILE *f);
// The next line of a stream, or "" at its end.
std::string NextLine(std::FILE *f);

// A fresh directory under the system's temporary directory, removed with
// everything in it.
struct TempDir {
  std::filesystem::path dir;
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string Path(const std::string &name) const;
  // Writes the file and returns its path.
  std::string Write(const std::string &name, const std::string &text) const;
  // The file's whole text, "" when it is absent.
  std::string Read(const std::string &name) const;
  bool Exists(const std::string &name) const;
};

// Path of a file under tests/data.
std::string DataPath(const std::string &name);

// Every file of a folder under tests/data (a fuzz corpus), its path and its
// bytes, in the folder's order.
std::vector<std::pair<std::string, std::string>> DataFolderFiles(const std::string &folder);

// Sets the time the fake clock returns (tests only); year is the full year.
void SetFakeClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

// Readings that QenDateAndTime returns in turn before it falls back to the
// fixed time (tests only); an empty list clears the script.
struct QenClockReading;
void ScriptFakeClock(const std::vector<QenClockReading> &readings);

#endif
