#ifndef QEN_FORTFMT_H
#define QEN_FORTFMT_H
// Fixed-width fields in the form of the solver files' Fortran edit
// descriptors. A value too wide for its field gives a field of '*'.

#include <string>

std::string FortI(int width, long value);                    // Iw
std::string FortF(int width, int decimals, double value);    // Fw.d
std::string FortD(int width, int decimals, double value);    // Dw.d, exponent letter 'D'
std::string FortE(int width, int decimals, double value);    // Ew.d, as Dw.d with letter 'E'

// The same fields written into out, exactly width characters and no
// terminator, or appended to a row, for rows built without a string per
// field.
void FortIField(char *out, int width, long value);
void FortFField(char *out, int width, int decimals, double value);
void FortDField(char *out, int width, int decimals, double value);
void FortAppendI(std::string *row, int width, long value);
void FortAppendF(std::string *row, int width, int decimals, double value);
void FortAppendD(std::string *row, int width, int decimals, double value);

inline std::string FortI8(long v) { return FortI(8, v); }
inline std::string FortF15_6(double v) { return FortF(15, 6, v); }
inline std::string FortF15_4(double v) { return FortF(15, 4, v); }
inline std::string FortD11_3(double v) { return FortD(11, 3, v); }
inline std::string Fort3F20_3(double a, double b, double c) {
  return FortF(20, 3, a) + FortF(20, 3, b) + FortF(20, 3, c);
}

#endif
