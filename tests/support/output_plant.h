#ifndef QEN_TEST_OUTPUT_PLANT_H
#define QEN_TEST_OUTPUT_PLANT_H
// The test seam of a run's outputs that plays another process: a file put
// under a name of one output as that output's finish begins, or once the
// finish has checked the temporary, just before it makes the final name.

#include <unistd.h>

#include <string>

#include "fixtures.h"
#include "output_files.h"

struct OutputPlant {
  std::string at;      // the name planted under, in dir
  std::string output;  // the output whose finish plants it
  const TempDir *dir;
  bool after_check = false;
  static void AtFinish(const char *path, void *user) {
    const OutputPlant *p = static_cast<const OutputPlant *>(user);
    if (p->output != path) return;
    unlink(p->dir->Path(p->at).c_str());
    p->dir->Write(p->at, "another process's\n");
  }
  // named: the temporary name and the rename, as without unnamed files.
  OutputSeam Seam(int named) {
    return after_check ? OutputSeam{named, nullptr, this, &AtFinish} : OutputSeam{named, &AtFinish, this};
  }
};

#endif
