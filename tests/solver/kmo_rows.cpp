/*
 * Sorts the lines of a result text into number rows: a banner of ten asterisks picks the target
 * list by its title, and other lines go to the list picked last.
 */
#include "kmo_rows.h"

#include <sstream>

namespace {

std::vector<double> Values(std::string line) {
  // Streams do not read Fortran's D exponent, so 1.5D-03 becomes 1.5E-03 first.
  for (char &ch : line)
    if (ch == 'D') ch = 'E';
  std::istringstream f(line);
  std::vector<double> v;
  double label = 0, x = 0;
  f >> label;
  while (f >> x) v.push_back(x);
  return v;
}

}  // namespace

KmoRows ReadKmoRows(const std::string &text) {
  KmoRows rows;
  std::vector<std::vector<double>> *into = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("**********", 0) == 0) {
      const std::string title = line.substr(10, 5);
      // A banner with another title clears the target, so the lines below it are dropped.
      into = title == "node " ? &rows.nodes : title == "elem " ? &rows.elements : nullptr;
    } else if (into) {
      into->push_back(Values(line));
    }
  }
  return rows;
}
