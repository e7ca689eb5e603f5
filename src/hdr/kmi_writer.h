#ifndef QEN_KMI_WRITER_H
#define QEN_KMI_WRITER_H
// Block writers of the solver part input file.

#include <cstdio>

struct Model;

// Block II from its title to its separator, KMI and JMI forms.
int SaveKMIBlockII(Model *model, std::FILE *stream);
int SaveJMIBlockII(Model *model, std::FILE *stream);

#endif
