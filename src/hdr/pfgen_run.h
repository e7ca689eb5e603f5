#ifndef QEN_PFGEN_RUN_H
#define QEN_PFGEN_RUN_H
// The pfgen run: configuration file, binder solve, the two part solves,
// profile stage, clean-up of the solver files and the run's code.

#include <cstdio>
#include <string>

struct Model;
struct DesignParameters;
struct GroupOfProfiles;
struct OutputSeam;

// How a solve reaches the solver and its results; tests script both. A
// solve sets *out_of_memory to 1 when it failed for memory, else to 0.
struct SolverSeam {
  int (*solve)(void *context, const char *input_path, const char *output_path, const char *directory,
               int memory_size, const char *version, const char *job_name, int *out_of_memory);
  // 0, or what the results loader returns.
  int (*load)(void *context, Model *model);
  void *context;
  // The seams of the run's output files; null in a real run.
  const OutputSeam *outputs = nullptr;
};
// The in-process solver and the KMO loader.
const SolverSeam *DefaultSolverSeam();

// The five values from which the second solve's prescribed strain is set.
struct VellBCRequest {
  int mode;            // 0 geometric centroid; 1 centroid and deepest node; 2 as given; else as 0
  int target_node;     // 1-based, mode 2
  int reference_node;  // 1-based, mode 2
  float major_strain;  // engineering percent
  float minor_strain;
};

// The material values of the configuration's fifth line.
struct RunMaterial {
  float thickness;
  float n;
  float r;
  float K;
  float yield;
};

// Makes material 1 with the values, at the head of the model's material
// block, and, when the model has no file records yet, registers work_dir + name
// (joined directly) as its solver input. 0, or 1 when out of memory.
int PrepareSolverInput(Model *model, const RunMaterial &material, const std::string &work_dir, const char *name);

// Reads one line whole, whatever its length, without its "\n" or "\r\n".
// 1 at end of file (line unchanged), else 0.
int ReadLine(std::FILE *stream, std::string *line);

// The configuration file. The block and the material are zero-filled first.
// 0 read; 1 the file cannot be opened (nothing stored); 2 the file ends
// before its three texts and twenty numbers, or one of those numbers cannot
// be converted: *problem, when given, then names the line and value.
int ReadConfigParameters(const std::string &path, DesignParameters *dp, RunMaterial *material,
                         std::string *first_text, std::string *second_text, std::string *work_dir,
                         int *line1, std::string *problem = nullptr);

// Writes the model's solver input and runs the solver once. 0 solved
// (results state 1); 1 no solver input registered or no memory; 2 the input
// name does not end in "kmi" (any case); 3 the input cannot be written, the
// material check fails, no first text, or the solver failed. A null seam is
// the default one. *cause, when given, receives what failed in words (empty
// on success); with the binder, a binder that does not cover the model
// says where the nodes the solver lists stand over it.
int SolveLibraryModel(Model *model, const char *first_text, const std::string &work_dir,
                      const SolverSeam *seam = nullptr, std::string *cause = nullptr, const Model *binder = nullptr);

// Two solves of the part, the second with the prescribed strain set from the
// request and the first result. 0 both solved and loaded; 1 a solve failed;
// 4 a load failed or left the results unloaded; 5 / 6 the first / second
// solve did not leave the model solved. A null request is mode 0 with both
// strains 1.0. *cause and binder as for SolveLibraryModel.
int VellBCOnModel(Model *model, const char *first_text, const std::string &work_dir,
                  const VellBCRequest *request, const SolverSeam *seam = nullptr, std::string *cause = nullptr,
                  const Model *binder = nullptr);

// One whole run. 0; 1 no part or no configuration file, an incomplete one,
// or a record that cannot be made; 2 the binder solve failed; 3 no section
// profiles could be built, or none was designed or left after the trimming
// and the drop of malformed ones; 4 the profile file could not be written;
// 10 no mesh status, no material block or the part solves failed.
// *groups_out receives the first group of profiles (the caller frees it).
int UVO_PMX_library(const std::string &part_path, const std::string &binder_path, const std::string &config_path,
                    const std::string &profile_path, GroupOfProfiles **groups_out,
                    const SolverSeam *seam = nullptr);

// The run, then "testlin.lin" on success; 4 when that cannot be written.
int MainPMXLibrary(const std::string &part_path, const std::string &binder_path, const std::string &config_path,
                   const std::string &profile_path, const SolverSeam *seam = nullptr);

#endif
