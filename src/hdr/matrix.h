#ifndef QEN_MATRIX_H
#define QEN_MATRIX_H
// Vector, 4x4 matrix, index-array, text and strain helpers. Vectors are three
// floats; matrices 16 doubles in row-major order; homogeneous vectors four
// doubles x, y, z, w.

// Three-float vectors (single precision unless stated).
void CrossProduct(const float *a, const float *b, float *c);
void CrossProd(const float *a, const float *b, float *c);  // normalised
float DotProduct(const float *a, const float *b);
float DotProd(const float *a, const float *b);
float DistanceBetween(const float *p, const float *q);
void Normalization(float *v);
float AngleBetweenVectors(const float *a, const float *b);  // degrees

// 4x4 double matrices.
int SetDM4by4ToI(double *m);
int Matrix4by4Copy(const double *source, double *target);
int MatMultDb4by4(const double *a, const double *b, double *out);
double *MatrixVectorNormal(const double *a, const double *b, double *out);
double Cal3by3Det(const double *m);
int ludcmp(double *a, int *indx);
void lubksb(const double *a, const int *indx, double *b);

// Text.
int StrToUpper(char *text, int n);
int StrToLower(char *text, int n);

// Strains: engineering percent <-> true.
double InputEngTrue(double eng_percent);
double InputTrueEng(double true_strain);

// Integer index arrays with a separate count.
int FindPosOfIndex(int index, const int *indicies, int num_indicies);
int FindPosOfNotIndex(int index, const int *indicies, int num_indicies);
int SwapIndex(int old_index, int new_index, int *indicies, int num_indicies);
int AppendIndex(int index, int **indicies, int *num_indicies);
int RemovePosOfIndex(int pos, int **indicies, int *num_indicies);

#endif
