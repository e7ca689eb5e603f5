// Stand-in for the design without binder: it designs nothing, so every
// profile of a run without binder keeps an empty chain.
#include "profile_quill.h"

void DesignWithoutBinder(ProfileDesign * /*first_design*/, Profile * /*first_profile*/, float /*max_shelf*/,
                         int * /*solved*/, int * /*failed*/, int * /*within*/) {}
