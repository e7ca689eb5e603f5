#ifndef QEN_PROFILE_QUILL_H
#define QEN_PROFILE_QUILL_H
// The shape design of one profile group: two-radius landings on the binder
// traces, raising the part while too many profiles fail, the shelf and bump
// redesigns, and the emission of the designed chains.

struct Model;
struct Profile;
struct ProfileDesign;

// Designs every profile of the list and returns the quality code 0 to 6.
// binder may be null. *offset is the caller's accumulated part offset; every
// raise of the part changes it. An empty list designs nothing and gives 0.
int Interface_Quill(Model *part, Model *binder, Profile *first_profile, Profile *last_profile, float *offset);

// One pass of the two-radius landing over every record (walked with its
// profile); adds to the three counters.
void Calculate_2_radii(ProfileDesign *first_design, Profile *first_profile, int *solved, int *failed,
                       int *within);

// The design of the records when the run has no binder; max_shelf is the
// largest shelf length. Adds to the counters what it counts.
void DesignWithoutBinder(ProfileDesign *first_design, Profile *first_profile, float max_shelf, int *solved,
                         int *failed, int *within);

#endif
