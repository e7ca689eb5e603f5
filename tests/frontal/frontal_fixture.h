#ifndef QEN_FRONTAL_FIXTURE_H
#define QEN_FRONTAL_FIXTURE_H
// Solver runs for the frontal solver without a KMI file: a mesh, restraints,
// synthetic element matrices behind the element-provider seam, and the
// reference solution of the assembled system.

#include <string>
#include <vector>

#include "fixtures.h"
#include "frontal_systems.h"
#include "solver_run.h"

struct FrontalRun {
  solver_run *run = nullptr;
  TempDir dir;
  ElementData elements;
  std::string base;
  FrontalRun() = default;
  ~FrontalRun();
  FrontalRun(const FrontalRun &) = delete;
  FrontalRun &operator=(const FrontalRun &) = delete;
  // One frontal solve (lbuf 0: from the memory size).
  int Solve(int istep = 1, int lbuf = 0, int record_length_flag = 0);
  std::vector<double> Correction() const;   // 2 x npoin, node-interleaved
  std::string Summary() const;              // the summary file so far
};

// A run with the mesh, the order, restraints (the table rebuilt as the
// driver does) and the elements behind the provider seam. kfron is the
// largest front of the order in degrees of freedom.
void BuildFrontalRun(FrontalRun *fr, const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                     FrontalOrder order, const ElementData &elements, unsigned seed = 1);

// The solution of K_ff u_f = f_f - K_fp u_p, u_p the prescribed values,
// node-interleaved.
std::vector<double> ReferenceSolve(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                   const ElementData &elements);

// Largest difference relative to the largest entry of the reference.
double RelativeError(const std::vector<double> &a, const std::vector<double> &ref);

// Pivots of a dense LDL^T of the system's free equations eliminated in the
// given order of degrees of freedom (0-based node-interleaved indices).
std::vector<double> DensePivots(const FrontalMesh &m, const std::vector<FrontalFix> &fixes,
                                const ElementData &elements, const std::vector<int> &order);

#include "frontal.h"

// The passes called one by one on a built run: work arrays, files 2, 3, 4
// and 9 to 12 open, the state set as a solve sets it.
struct DirectPasses {
  FrontalRun &fr;
  FrontalWork w{};
  explicit DirectPasses(FrontalRun &f);
  ~DirectPasses();
  DirectPasses(const DirectPasses &) = delete;
  DirectPasses &operator=(const DirectPasses &) = delete;
  int Transf();
  int Prefr(int kfron = 0, long long list_length = 0);   // 0: the run's
  // Transf, Prefr and sfront with lbuf: the first status that is not 0.
  int UpToResol(int lbuf);
  int Resol(int lbuf);
  std::vector<int> Prefront(int element);     // lpreq, kurel, destinations
  std::vector<double> Stiffness(int element);  // the 171 values
  std::vector<double> Load(int element);       // the 18 values
};
#endif
