/*
 * Changes the case of text in place and converts between engineering strain in percent and true
 * strain.
 */
#include <cctype>
#include <cmath>

#include "matrix.h"

int StrToUpper(char *text, int n) {
  if (!text || n < 1) return 1;
  for (int i = 0; i < n && text[i]; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  return 0;
}

int StrToLower(char *text, int n) {
  if (!text || n < 1) return 1;
  for (int i = 0; i < n && text[i]; ++i) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  return 0;
}

double InputEngTrue(double eng_percent) {
  // 10 percent gives ln 1.1 = 0.0953; at -100 the logarithm has no finite value.
  if (eng_percent > -99.0) return std::log(1.0 + eng_percent / 100.0);
  return -5.0;
}

double InputTrueEng(double true_strain) { return (std::exp(true_strain) - 1.0) * 100.0; }
