/*
 * Shares the playing time of the music between pictures and transitions. applyAutoLength is the
 * entry for a project's settings: it has computeAutoLength work out the usable music time, which
 * distributeDuration splits by the transition proportion, and then stores the results. Items whose
 * lengths the user set are taken out, with their time, before the split.
 */
#include "med/project/AutoLength.h"

#include <algorithm>
#include <cmath>

namespace med {

// Example: 100 s, proportion 0.2, 5 pictures, 4 transitions and 9 s reserved. The share is 9 / 9 =
// 1 s, so a picture gets 80 / 5 - 1 = 15 s and a transition 20 / 4 - 1 = 4 s, together 91 s.
void distributeDuration(double proportion, int pictures, int transitions, double length, bool withTransitions,
                        double& pictureDuration, double& transitionDuration, double reserved) {
    pictureDuration = transitionDuration = 0;
    if (pictures <= 0) return;
    if (!withTransitions || transitions <= 0) {
        pictureDuration = length / double(float(pictures));
        return;
    }
    const double share = reserved > 0 ? reserved / double(pictures + transitions) : 0.0;
    pictureDuration = length * (1 - proportion) / pictures - share;
    transitionDuration = length * proportion / transitions - share;
    // Raising a picture to 1 s is not taken back elsewhere, so the total can then exceed the given
    // length.
    if (pictureDuration < 1) pictureDuration = 1;
    // Much reserved time and cross-fading can leave nothing for the transitions; they do not go below 0.
    if (transitionDuration < 0) transitionDuration = 0;
}

SAutoLength computeAutoLength(const CMusicManager& music, int repetitions, int pictures, double proportion,
                              double reserved, const SHandSetLengths& handSet) {
    double length = music.getTotalDuration() * repetitions;
    // Each join between consecutive tracks costs 2 s: two tracks played three times have five
    // joins, so 10 s go.
    if (music.getCrossfade()) length -= 2.0 * (repetitions * music.getCount() - 1);
    SAutoLength result;
    // There is one transition fewer than pictures, and max keeps that count from going negative
    // when there are none.
    distributeDuration(proportion, pictures - handSet.pictures, std::max(0, pictures - 1) - handSet.transitions,
                       length - handSet.time, true, result.pictureDuration, result.transitionDuration, reserved);
    return result;
}

bool applyAutoLength(CSlideDuration& settings, const CMusicManager& music, int pictures, double reserved,
                     const SHandSetLengths& handSet) {
    if (std::fabs(music.getTotalDuration()) < 0.0001) settings.setAutoLength(false);
    if (!settings.autoLength()) return false;
    const SAutoLength durations = computeAutoLength(music, settings.musicRepetitionCount(), pictures,
                                                    settings.transitionProportion(), reserved, handSet);
    // With every picture's length the user's own there is nothing to share out.
    if (pictures > 0 && pictures <= handSet.pictures) return true;
    settings.setPictureDuration(durations.pictureDuration);
    // With 4 pictures and all 3 transitions set by hand, 3 > 3 fails and the stored duration
    // stays, instead of being overwritten with the 0 computed for no free transitions.
    if (pictures - 1 > handSet.transitions || pictures <= 1) settings.setTransitionDuration(durations.transitionDuration);
    return true;
}

}  // namespace med
