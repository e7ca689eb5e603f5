#ifndef QEN_KMO_READER_H
#define QEN_KMO_READER_H
// Reader of the solver's part output file (KMO) and the loading of a
// model's results from it.

#include <cstdio>

struct Model;

// 0 done (also after a failed load: the results state tells), 1 no Result
// could be made, 3 the model has no KMO file name.
int AutoLoadResults(Model *model);
int WaitForEndOfCommunication(int count);
// 0 loaded, 1 failed; std::bad_alloc when memory runs out.
int LoadKMOFile(const char *path, Model *model);
// 0 ok; 1 node count or label mismatch, or a block VI header fault; 2 a node
// the model lacks; 3 more node lines than nodes; 4 no memory; 5 bad
// arguments; 255 the file ended in the control lines.
int LoadKMO(Model *model, std::FILE *stream);
// 0, or 1 when an element group did not fit its element.
int LoadResultsBlock(Model *model, std::FILE *stream);
int LoadEdgeStresses(Model *model, std::FILE *stream);
// Block VI (and the block behind it); 0, or 1 for bad arguments or a wrong header.
int LoadKMIBlockVI(Model *model, std::FILE *stream);
// 1 when the text holds only digits, blanks and '+' (also when empty).
int IsStringPosInt(const char *text);

#endif
