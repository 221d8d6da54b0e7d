// Picture and transition durations derived from the length of the music (automatic length).
#pragma once

#include "med/project/ProjectParts.h"
#include "med/project/SlideDuration.h"

namespace med {

// Spreads length over pictures and the transitions between them with the transition proportion, less
// the reserved time; a picture never lasts less than 1 s, a transition never less than 0.
void distributeDuration(double proportion, int pictures, int transitions, double length, bool withTransitions,
                        double& pictureDuration, double& transitionDuration, double reserved);

// What the music asks of the time line: reservedStart and reservedEnd are the lengths of the start and end
// credits that music may not cover (0 when there are none, they are see-through, or music may play on them).
struct SAutoLength {
    double pictureDuration = 0, transitionDuration = 0;
};
// The pictures and transitions among them that keep the lengths the user gave them, and those lengths' sum:
// that much of the music is theirs, and the others share the rest.
struct SHandSetLengths {
    int pictures = 0, transitions = 0;
    double time = 0;
};
SAutoLength computeAutoLength(const CMusicManager& music, int repetitions, int pictures, double proportion,
                              double reserved, const SHandSetLengths& handSet = {});

// After the music changed: without music automatic length goes off; with it on, the durations are derived
// and stored (a duration no item follows stays as it was). True when they were.
bool applyAutoLength(CSlideDuration& settings, const CMusicManager& music, int pictures, double reserved,
                     const SHandSetLengths& handSet = {});

}  // namespace med
