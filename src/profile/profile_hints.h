#ifndef QEN_PROFILE_HINTS_H
#define QEN_PROFILE_HINTS_H
// What the console can tell of the sections a design on a binder left
// without a landing, each value shown to land them: by their balance at the
// ends of their traces, the binder's reach, the draw bead and the radii;
// and where the raise left them, with the larger raise and the value of
// the configuration that lands them.

#include <vector>

#include "profile_quill.h"
#include "profile_raise.h"

// The records the last pass left without a landing, by their balance at
// the end of the trace. For the attempt with the draw bead whose failures
// are all longer than their material, the landing re-run with the draw
// bead that balances them at the ends of their traces tells whether it
// lands them.
// The binder's reach is the one the landing re-run on traces carried on
// that far shows to land them, and the largest raise that lands the
// shorter ones is sought, only where the lines are shown. Of the attempt
// with the draw bead, the largest raise named is one at which that attempt
// stands where one does; where the raise or the reach named leaves it
// refused still, how many sections it leaves is kept for the line.
EndBalance CountEndBalances(const Quill &q, bool bead_attempt, const DesignStart &start, bool shown);

// Where the last attempt (the first one when with_bead) left the part, why
// its raise stopped there, and of the records it left without a landing
// those that a raise it did not try lands (flagged in *raisable, by
// record): within the largest raise, or four steps beyond it where the
// steps reached it; with the largest raise or the draw-bead distance that
// lands them all in the landing re-run with it.
RaiseEnd EndOfRaise(const Quill &q, bool with_bead, const DesignStart &start, std::vector<char> *raisable);

// What designs every flagged record (the steep ones whose upper block falls
// below the landing) in the design's re-run with the landing and the
// redesigns: a largest raise up to four steps beyond the run's, else a
// wall-angle limit of 90 where the limit is below it.
UpperBlockMover DesignerOfUpperBlocks(const Quill &q, const DesignStart &start, const std::vector<char> &flagged,
                                      float wall_limit_degrees);

// The draw-bead distance that lands every flagged record (those balancing
// only across a stretch no final straight lies on) in the design's landing
// re-run with it: the least that balances each before its stretch, else
// the most that balances each beyond it; else the least largest raise, up to
// four steps beyond the run's, that lands them.
StraightMover MoverOffStraightStretches(const Quill &q, const DesignStart &start, const std::vector<char> &flagged);

#endif
