#ifndef QEN_FRONTAL_STATE_H
#define QEN_FRONTAL_STATE_H
// State of the frontal equation solver: one per solver run, kept from the
// first step (which writes the prefront file) to the last.

enum { FRONTAL_MAX_DEST = 122, FRONTAL_PARTITIONS = 50 };
// Pivots eliminated together by default: their update of the front is one
// pass over it (1: a pass per pivot).
enum { FRONTAL_GROUP = 32 };

struct FrontalState {
  // sizes and messages
  int nelem, nnode, ndof, nout, nfmt;
  // channels and record lengths of the scratch files
  int nfpre, lrecpre, nf6, ndim6, int_words, idp, lblk;
  int nfeq, nfpart, nfload, ldimload;
  int nfmpc1, nfmpc2, nfmpc3, nfmpc4, lrecmpc, nfres1;
  int ioread, iowrite;
  // work-buffer partition and layout
  int nelzl, lrsbuf, lhsbuf, lrsbbl, lhsbbl;
  int lbuf, lelem, lfront, lredend, leqend, lredlast;
  // prefront results
  int maxpa, nvabz, lcureq;
  // areas, partition in work, front width, equation records
  int frontbase, eqbase, partfirst, partlast, blokl, eql, neqrec;
  // the element record in hand
  int lpreq, kurel;
  int ldest[FRONTAL_MAX_DEST];

  // Record lengths are counted in 4-byte words (1) or bytes.
  int record_length_flag;
  // Length of the equation stream of file 10 in reals (end of the elimination).
  long long equation_reals;
  // Accounting of the solver's own allocations and scratch output.
  long long live_bytes, peak_bytes;
  long long bytes_file10, bytes_file11;
  double eql_squares;  // sum of the squared front width of every elimination
  // Flops and CPU seconds of the front updates; the seconds only when
  // time_updates is set (a benchmark's setting, kept across solves).
  double update_flops, update_seconds;
  int time_updates;
  // Pivots whose front update is done as one (1 or less: one at a time).
  int group;
  // Set once a scratch transfer of the solve in hand failed: 1, or the open
  // code of a scratch file that could not be created at its first spill.
  int transfer_failed;
  // Test seams: every transfer on this channel fails (0: none); the tap
  // sees each pivot with its element and element variable.
  int fail_channel;
  void (*pivot_tap)(void *user, int element, int variable, double pivot);
  void *pivot_user;
};

#endif
