#include "thickmod_case.h"

#include <fstream>
#include <iterator>

std::string ThickmodCase::Text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

ThickmodCase::ThickmodCase(const std::string &variant) : in(dir.dir.string()) {
  const std::string base = variant.find('/') == std::string::npos
                               ? std::string(QEN_EXAMPLES) + "/" + variant + "/QEN_blank_est"
                               : DataPath(variant);
  dir.Write("QEN_blank_est.dyn", Text(base + ".dyn"));
  const std::string mesh = base.substr(base.find_last_of('/') + 1) + "_mesh.mod";
  dir.Write(mesh, Text(base + "_mesh.mod"));
}
