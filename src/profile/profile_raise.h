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
  float bead;       // word 17
  float max_shelf;  // word 20, for the redesigns
};
DesignStart StartOfDesign(const ProfileDesign *first, float r1, HeightRange h, float bead, float max_shelf);

// The attempt with the draw bead: the part raised to r1 above the lowest
// trace start, every record given the draw bead, landing passes while the
// part rises until one lands and until at most one in a hundred fails,
// then the steep landings where the roots jump. Returns accepted.
bool FirstAttempt(Quill *q, const DesignStart &start, float bead);
// The attempt without it, from the height before the first one's steps.
void SecondAttempt(Quill *q);

// The shelf and bump redesigns that follow the landing, for the run and
// its re-runs alike.
void Redesign(Quill *q, float max_shelf);

// What a re-run of the design's landing is given in place of the run's
// values: the draw bead and the largest raise (each as a configuration
// line gives it), how much further the binder reaches beyond the ends of
// the traces (in top view, on the line of their last chords; 0: as they
// are), and, where max_shelf is not negative, the shelf and bump
// redesigns that follow the landing, with that largest shelf length.
struct RerunValues {
  float bead;
  float max_raise;
  double reach = 0.0;
  float max_shelf = -1.0f;
  float wall_limit = -1.0f;  // radians, for every record; < 0: as they have it
  float r1 = -1.0f, r2 = -1.0f;  // radii of every record, and the raise step with them; < 0: as they have them
};

// The record states the design's landing would end with (both attempts as
// the run makes them) when run from its start with those values. The
// copies share the traces, which the landing only reads; traces carried on
// are copies of their own.
struct Rerun {
  bool accepted;
  int failed_first;                 // the first attempt's sections without a landing
  std::vector<char> landed_first;   // by record: landed by the first attempt
  std::vector<char> landed;         // by record: landed when the landing ends
  std::vector<char> designed;       // by record: a design after the redesigns (asked for)
  std::vector<int> state;           // by record: the state the redesigns leave (asked for)
  // By record without a landing after the first attempt, and when the
  // landing ends: how much further, in top view, the binder must reach
  // beyond its carried trace for it to balance (-1: no figure; 0 landed).
  std::vector<double> more_first, more;
};
Rerun RerunLanding(const DesignStart &start, const Quill &run, const RerunValues &values);

// Of a record longer than its material at the end of its trace: the reach
// beyond it, in top view, at which its shape balances on the line of the
// last chord; -1 when it has none.
double TopViewReach(const ProfileDesign *d);

#endif
