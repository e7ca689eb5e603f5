#ifndef QEN_KMI_CONTROL_H
#define QEN_KMI_CONTROL_H
// Control record of a solver run: the control lines of block II of a KMI file.

#include <cstdio>

enum { KMI_CONTROL_FIELDS = 80 };

// Fields are numbered 1..80 in the file layout; field n is f[n-1].
struct KMIControl {
  int f[KMI_CONTROL_FIELDS];
};

// Field numbers (1-based) of the values the code names.
enum {
  KMI_F_LINE1 = 16,        // line 1 value v is field 15 + v (v = 1..29)
  KMI_F_JMI_FLAG = 45,
  KMI_F_MORE_LINES = 46,   // line 1 value 30 and the last value of C1-C6
  KMI_F_CONT1 = 47,        // Ck value v is field 47 + 5 (k - 1) + v - 1 (v = 1..5), but C6 value 5
  KMI_F_C6_VALUE5 = 80
};

// Address of line 1 value v (1..30).
int *KMILineValue(KMIControl *ctl, int v);
// Address of continuation line k (1..6) value v (1..6; 6 is the more-lines flag).
int *KMIContValue(KMIControl *ctl, int k, int v);

void InitializeKMIControl(KMIControl *ctl);
KMIControl *CreateKMIControl(void);
int DestroyKMIControl(KMIControl *ctl);
int LoadControl(KMIControl *ctl, std::FILE *stream);
int LoadJMIControl(KMIControl *ctl, std::FILE *stream);

#endif
