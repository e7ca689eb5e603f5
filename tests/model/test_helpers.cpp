/*
 * Exercises the small numeric, text and index-array helpers against hand-computed results. Vector
 * and matrix checks include outputs that share storage with inputs, and the factor and solve
 * routines run as a pair that passes on the factored matrix and its row order. The index tests
 * follow one growing and shrinking array whose pointer and count change together. Edge inputs such
 * as null, zero length or a zero vector are checked through return codes, unchanged values or
 * death tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "matrix.h"

TEST(VectorHelpers, NormalizationCrossAndAngle) {
  float v[3] = {3.0f, 0.0f, 4.0f};
  Normalization(v);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  // A zero vector has no direction; it must stay zero instead of becoming NaN through a division
  // by its length.
  float z[3] = {0.0f, 0.0f, 0.0f};
  Normalization(z);
  EXPECT_EQ(z[0], 0.0f);
  float small[3] = {1e-10f, 0.0f, 0.0f};  // its float length lies just above the double limit
  Normalization(small);
  EXPECT_EQ(small[0], 1.0f);

  float a[3] = {1, 0, 0}, b[3] = {0, 2, 0}, c[3];
  // CrossProduct keeps the length, here 1 * 2 = 2, while CrossProd scales the result to unit
  // length.
  CrossProduct(a, b, c);
  EXPECT_EQ(c[2], 2.0f);
  CrossProd(a, b, c);
  EXPECT_EQ(c[2], 1.0f);
  float p[3] = {2, 0, 0};
  CrossProd(a, p, c);  // parallel: the zero vector stays
  EXPECT_EQ(c[0] * c[0] + c[1] * c[1] + c[2] * c[2], 0.0f);
  // The components must be computed before any is stored: writing a[0] = 0 first would turn a[2]
  // into 0 * 2 = 0.
  CrossProd(a, b, a);  // output may alias an input
  EXPECT_EQ(a[2], 1.0f);

  float x[3] = {1, 0, 0}, tiny[3] = {0, 0.00005f, 0}, back[3] = {-2, 0, 0}, up[3] = {0, 3, 0};
  // These two are perpendicular, yet the angle is 0 because the second is too short to give a
  // direction. The other results are in degrees and do not depend on length.
  EXPECT_EQ(AngleBetweenVectors(x, tiny), 0.0f);
  EXPECT_NEAR(AngleBetweenVectors(x, back), 180.0f, 1e-4);
  EXPECT_NEAR(AngleBetweenVectors(x, up), 90.0f, 1e-4);
  float q[3] = {1, 2, 2}, o[3] = {0, 0, 0};
  EXPECT_FLOAT_EQ(DistanceBetween(q, o), 3.0f);
  EXPECT_FLOAT_EQ(DotProduct(q, q), 9.0f);
  EXPECT_FLOAT_EQ(DotProd(q, q), 9.0f);
}

TEST(MatrixHelpers, ProductsAndAliasing) {
  double a[16], b[16], out[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = i + 1;
    b[i] = (i % 3) - 1;
  }
  // The reference is a plain row-by-column sum over row-major storage. Its first entry is 1*(-1) +
  // 2*0 + 3*1 + 4*(-1) = -2; small integers are exact in double, so equality is safe to demand.
  double expect[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      expect[4 * i + j] = 0;
      for (int k = 0; k < 4; ++k) expect[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    }
  ASSERT_EQ(MatMultDb4by4(a, b, out), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expect[i]);
  // Each aliased call overwrites one operand, so it works on a copy and leaves a and b intact for
  // the other.
  double a2[16], b2[16];
  Matrix4by4Copy(a, a2);
  Matrix4by4Copy(b, b2);
  MatMultDb4by4(a2, b, a2);  // out == a
  MatMultDb4by4(a, b2, b2);  // out == b
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a2[i], expect[i]);
    EXPECT_EQ(b2[i], expect[i]);
  }
  double id[16];
  EXPECT_EQ(SetDM4by4ToI(id), 0);
  MatMultDb4by4(id, a, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], a[i]);
  EXPECT_EQ(SetDM4by4ToI(nullptr), 1);
  EXPECT_EQ(Matrix4by4Copy(nullptr, out), 1);
  EXPECT_EQ(MatMultDb4by4(a, nullptr, out), 1);
}

TEST(MatrixHelpers, HomogeneousNormalAndSolve) {
  // The fourth entry divides the rest first: the inputs become (1,0,0) and (0,1,0), whose cross
  // product points along +z. With w = -2 the first becomes (-1,0,0) and the result turns to -z.
  double a[4] = {2, 0, 0, 2}, b[4] = {0, 3, 0, 3}, out[4];
  MatrixVectorNormal(a, b, out);
  EXPECT_DOUBLE_EQ(out[2], 1.0);
  EXPECT_DOUBLE_EQ(out[3], 1.0);
  double flipped[4] = {2, 0, 0, -2};  // a negative w divides too
  MatrixVectorNormal(flipped, b, out);
  EXPECT_DOUBLE_EQ(out[2], -1.0);
  double m3[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
  EXPECT_DOUBLE_EQ(Cal3by3Det(m3), 24.0);

  double m[16] = {4, 1, 0, 0, 1, 3, 1, 0, 0, 1, 2, 1, 0, 0, 1, 5};
  // The right side is built from the known x before factoring, as ludcmp works on m in place. It
  // is 6, 10, 12, 23, and lubksb replaces it with the solution.
  double x[4] = {1, 2, 3, 4}, rhs[4];
  for (int i = 0; i < 4; ++i) {
    rhs[i] = 0;
    for (int j = 0; j < 4; ++j) rhs[i] += m[4 * i + j] * x[j];
  }
  int indx[4];
  ASSERT_EQ(ludcmp(m, indx), 0);
  lubksb(m, indx, rhs);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(rhs[i], x[i], 1e-12);
  // The second row is all zeros, so no usable pivot remains and the factoring must report 1.
  double singular[16] = {1, 2, 3, 4, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
  EXPECT_EQ(ludcmp(singular, indx), 1);
}

TEST(TextHelpers, CaseConversionIsBounded) {
  char s[] = "abcdef";
  EXPECT_EQ(StrToUpper(s, 3), 0);
  EXPECT_STREQ(s, "ABCdef");
  // The limit may exceed the text; conversion then ends at the terminator.
  EXPECT_EQ(StrToLower(s, 100), 0);
  EXPECT_STREQ(s, "abcdef");
  char kmi[] = "part.KMI";
  EXPECT_EQ(StrToLower(kmi + 5, 3), 0);  // the solve's extension check
  EXPECT_STREQ(kmi, "part.kmi");
  char mixed[] = "ABCD";
  EXPECT_EQ(StrToLower(mixed, 3), 0);
  EXPECT_STREQ(mixed, "abcD");
  EXPECT_EQ(StrToLower(nullptr, 3), 1);
  EXPECT_EQ(StrToUpper(s, 0), 1);
}

TEST(StrainHelpers, ConversionsAndRoundTrip) {
  EXPECT_EQ(InputEngTrue(0.0), 0.0);
  // The formula ln(1 + e/100) would give about -4.6 at -99, but from there down the result is
  // fixed at -5, which also avoids the logarithm of zero at -100.
  EXPECT_EQ(InputEngTrue(-99.0), -5.0);
  EXPECT_EQ(InputEngTrue(-100.0), -5.0);
  EXPECT_DOUBLE_EQ(InputEngTrue(100.0), std::log(2.0));
  EXPECT_NEAR(InputTrueEng(std::log(2.0)), 100.0, 1e-12);
  // The values start above -99, since the fixed result below cannot be converted back.
  for (double e : {-98.5, -50.0, -1.0, 0.0, 3.5, 100.0, 250.0}) EXPECT_NEAR(InputTrueEng(InputEngTrue(e)), e, 1e-9);
}

TEST(IndexHelpers, FindSwapAppendRemove) {
  int *ids = nullptr;
  int n = 0;
  for (int v : {5, 7, 9}) ASSERT_EQ(AppendIndex(v, &ids, &n), 1);
  EXPECT_EQ(FindPosOfIndex(7, ids, n), 1);
  EXPECT_EQ(FindPosOfIndex(8, ids, n), -1);
  // Finds the first entry that differs from the given value: 5 sits at position 0, so the answer
  // is 1.
  EXPECT_EQ(FindPosOfNotIndex(5, ids, n), 1);
  EXPECT_EQ(FindPosOfIndex(5, ids, 0), -1);
  EXPECT_EQ(SwapIndex(7, 8, ids, n), 1);
  // The first call already replaced the 7, so nothing matches and the result is 0.
  EXPECT_EQ(SwapIndex(7, 8, ids, n), 0);
  EXPECT_EQ(ids[1], 8);

  EXPECT_EQ(RemovePosOfIndex(2, &ids, &n), 9);  // last position: order kept
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ids[0], 5);
  EXPECT_EQ(ids[1], 8);
  ASSERT_EQ(AppendIndex(11, &ids, &n), 1);
  // The return value is the entry that was last, not the one removed: {5, 8, 11} loses 5, returns
  // 11 and becomes {11, 8}. Order is not kept.
  EXPECT_EQ(RemovePosOfIndex(0, &ids, &n), 11);  // the last entry moves in
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], 8);
  RemovePosOfIndex(1, &ids, &n);
  EXPECT_EQ(RemovePosOfIndex(0, &ids, &n), 11);
  // Removing the final entry also clears the pointer, so the array is back in the state
  // AppendIndex started from.
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(n, 0);

  int same[3] = {4, 4, 4};
  EXPECT_EQ(FindPosOfNotIndex(4, same, 3), -1);
}

TEST(IndexHelpersDeathTest, PreconditionsStopWithTheirText) {
  int v[1] = {1};
  int n = 1;
  // Points at a stack array, which must never be resized or freed; the checked conditions stop
  // both calls before that.
  int *p = v;
  EXPECT_DEATH(FindPosOfIndex(1, v, -1), "num_indicies >= 0");
  EXPECT_DEATH(FindPosOfIndex(1, nullptr, 2), "indicies \\|\\| num_indicies == 0");
  EXPECT_DEATH(FindPosOfNotIndex(-1, v, 1), "index >= 0");
  EXPECT_DEATH(SwapIndex(-1, 2, v, 1), "old_index >= 0");
  EXPECT_DEATH(AppendIndex(1, &p, nullptr), "num_indicies && \\*num_indicies >= 0");
  // Position 1 equals the count, the first value out of range.
  EXPECT_DEATH(RemovePosOfIndex(1, &p, &n), "pos >= 0 && pos < \\*num_indicies");
}
