#include "solver_runs.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "model.h"
#include "prepare_models.h"
#include "vell.h"

namespace {

bool EndsInKmi(const std::string &path) {
  if (path.size() < 3) return false;
  std::string tail = path.substr(path.size() - 3);
  for (char &c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == "kmi";
}

// Only a lower-case 'i' becomes 'o'; "x.KMI" gives "x.KMO".
std::string OutputName(const std::string &input) {
  std::string out = input;
  out.back() = out.back() == 'i' ? 'o' : 'O';
  return out;
}

// The solver names its summary after the input: last three characters "sum".
void PrintSummary(std::FILE *out, const std::string &input) {
  const std::string path = input.substr(0, input.size() - 3) + "sum";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(out, "solver summary %s: absent\n", path.c_str());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::fprintf(out, "solver summary %s:\n%s", path.c_str(), text.str().c_str());
}

}  // namespace

int RunSolverOnInput(std::FILE *out, Model *model, const char *directory) {
  FileName *input = FindFileByType(model, FILE_KMI);
  if (!input || !input->path || !EndsInKmi(input->path)) return -1;
  const std::string path = input->path;
  const char *job = input->short_name ? input->short_name : "";
  // The solver writes its own console lines; keep ours in order with them.
  std::fflush(out);
  int status = mainForVell3d(path.c_str(), OutputName(path).c_str(), directory, 16384, "8.0", job);
  std::fflush(stdout);
  PrintSummary(out, path);
  std::fprintf(out, "solver run %s: %d\n", path.c_str(), status);
  return status;
}

void RunSolverPasses(std::FILE *out, RunModels *run, const char *directory) {
  if (run->binder) RunSolverOnInput(out, run->binder, directory);
  if (run->part) RunSolverOnInput(out, run->part, directory);
}
