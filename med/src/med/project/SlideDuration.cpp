/*
 * Gives the slideshow-wide settings their starting values and works out how long a show runs. The
 * constructor only calls reset, so both need the application object within reach: durations,
 * fades, Ken Burns and the random list come from its settings.
 */
#include "med/project/SlideDuration.h"

#include "med/services/DivadAvidavApp.h"

namespace med {

CSlideDuration::CSlideDuration() { reset(); }

void CSlideDuration::reset() {
    m_transitionDuration = 0;
    m_transitionProportion = 0.5;
    m_autoLength = false;
    m_applyToAll = false;
    m_transitionsOn = true;
    m_itemChoiceLocked = false;
    m_musicRepetitionCount = 1;
    m_kenBurnsKind = 0;

    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const auto& settings = app->getSettings();
    m_pictureDuration = settings.singlePictureDuration;
    m_transitionDuration = settings.singleTransitionDuration;
    m_title.clear();
    m_titleIsDefault = false;
    m_kenBurns = settings.lastKenBurns;
    m_globalFadeInOut = settings.lastFadeInOut;

    m_backgroundOn = false;
    m_castShadows = true;
    m_automaticColour = true;
    m_backgroundColour = *wxBLACK;
    m_staticBackground = false;

    m_randomTransitions.clear();
    for (const wxString& name : settings.lastRandomPlugins)
        if (auto transition = transitionWithTextId(*app->getPluginManager(), name)) m_randomTransitions.push_back(transition);
    m_selectedTransition = nullptr;
}

CSlideDuration::Durations CSlideDuration::computeDurations(int pictureCount, int, double) const {
    Durations result;
    result.picture = m_pictureDuration;
    // Taken through the getter, so switched-off transitions count as 0 here.
    result.transition = transitionDuration();
    result.total = pictureCount * result.picture;
    // Transitions add to the total, one between each two neighbours: 3 pictures of 7 s with 2 s
    // transitions give 21 + 4 = 25.
    if (result.transition > 0 && pictureCount > 1) result.total += (pictureCount - 1) * result.transition;
    return result;
}

}  // namespace med
