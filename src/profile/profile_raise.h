#ifndef QEN_PROFILE_RAISE_H
#define QEN_PROFILE_RAISE_H
// The landing of a design on a binder: passes of the two-radius landing
// while the part rises in steps, in the attempt with the draw bead and the
// one without it. They run on the design's records, the part and its
// profiles rising with them, or on copies of the records alone, to show
// what a run with another configuration value would land.

#include <vector>

#include "profile_design.h"

struct Model;
struct Profile;

struct Counts {
  int solved = 0;
  int failed = 0;
  int within = 0;
};

// The run state of one design: the lists, the raise and its step. Without
// a part the raises move the records alone.
struct Quill {
  Model *part;
  Profile *first_profile;
  Profile *last_profile;
  ProfileDesign *first;
  float *offset;
  int n;            // number of records
  float step;       // (R1 + R2) / 4
  float max_raise;  // word 0
  double raise;     // accumulated raise; double so tiny steps still add up
  int steps;        // raise steps taken
  Counts counts;
  bool raise_stopped;  // a raise loop ended with no raise left that lands a profile
  int stop;            // RaiseStop: why the last raise loop ended
};

struct HeightRange {
  float min = 0.0f;
  float max = 0.0f;
};

// How many steps fit between the raise and word 0.
long StepsLeft(const Quill &q);
// Raises the records (and, with a part, the part, its profiles and the
// offset) by delta.
void Raise(Quill *q, double delta);
// The records as they stood before the design's landing, and the values
// its first attempt starts from; the landing and its re-runs take them
// from here alike.
struct DesignStart {
  std::vector<ProfileDesign> records;  // copies, linked among themselves
  float r1;
  HeightRange h;
  float bead;  // word 17
};
DesignStart StartOfDesign(const ProfileDesign *first, float r1, HeightRange h, float bead);

// The attempt with the draw bead: the part raised to r1 above the lowest
// trace start, every record given the draw bead, landing passes while the
// part rises until one lands and until at most one in a hundred fails,
// then the steep landings where the roots jump. Returns accepted.
bool FirstAttempt(Quill *q, const DesignStart &start, float bead);
// The attempt without it, from the height before the first one's steps.
void SecondAttempt(Quill *q);

// The record states the design's landing would end with (both attempts as
// the run makes them, no redesign) when run from its start with another
// draw bead or largest raise. The copies share the traces, which the
// landing only reads.
struct Rerun {
  bool accepted;
  int failed_first;           // the first attempt's sections without a landing
  std::vector<char> landed;   // by record: state not 0
};
Rerun RerunLanding(const DesignStart &start, const Quill &run, float bead, float max_raise);

#endif
