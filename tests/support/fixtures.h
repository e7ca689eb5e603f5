#ifndef QEN_TEST_FIXTURES_H
#define QEN_TEST_FIXTURES_H
// Small hand-made meshes for the tests.

#include <array>
#include <string>
#include <vector>

struct Model;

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

// Path of a file under tests/data.
std::string DataPath(const std::string &name);

// Sets the time the fake clock returns (tests only); year is the full year.
void SetFakeClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

#endif
