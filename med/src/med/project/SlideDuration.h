// The settings that hold for a whole slideshow: durations, automatic length, fades, Ken Burns, the
// transition for all slides or the random list, the title and the background behind pictures.
#pragma once

#include <vector>

#include <wx/colour.h>
#include <wx/string.h>

#include "med/project/ProjectParts.h"
#include "vesk/Object.h"

namespace med {

class CSlideDuration : public vesk::CObject {
public:
    using Transitions = std::vector<vesk::P<CPluginItem>>;

    // The reset values.
    CSlideDuration();

    double pictureDuration() const { return m_pictureDuration; }
    void setPictureDuration(double seconds) { m_pictureDuration = seconds; }
    // While transitions are off the duration reads 0; the stored one comes back with them.
    double transitionDuration() const { return m_transitionsOn ? m_transitionDuration : 0; }
    void setTransitionDuration(double seconds) { m_transitionDuration = seconds; }
    double transitionProportion() const { return m_transitionProportion; }
    void setTransitionProportion(double proportion) { m_transitionProportion = proportion; }
    bool autoLength() const { return m_autoLength; }
    void setAutoLength(bool on) { m_autoLength = on; }
    bool transitionsOn() const { return m_transitionsOn; }
    void setTransitionsOn(bool on) { m_transitionsOn = on; }
    // Set where the durations' items may not be chosen (the duration dialog's apply-to panel).
    bool itemChoiceLocked() const { return m_itemChoiceLocked; }
    void setItemChoiceLocked(bool on) { m_itemChoiceLocked = on; }
    bool applyToAll() const { return m_applyToAll; }
    void setApplyToAll(bool on) { m_applyToAll = on; }
    int musicRepetitionCount() const { return m_musicRepetitionCount; }
    void setMusicRepetitionCount(int count) { m_musicRepetitionCount = count; }
    bool globalFadeInOut() const { return m_globalFadeInOut; }
    void setGlobalFadeInOut(bool on) { m_globalFadeInOut = on; }
    bool kenBurns() const { return m_kenBurns; }
    void setKenBurns(bool on) { m_kenBurns = on; }
    int kenBurnsKind() const { return m_kenBurnsKind; }
    void setKenBurnsKind(int kind) { m_kenBurnsKind = kind; }
    vesk::P<CPluginItem> selectedTransition() const { return m_selectedTransition; }
    void setSelectedTransition(const vesk::P<CPluginItem>& transition) { m_selectedTransition = transition; }
    wxString title() const { return m_title; }
    void setTitle(const wxString& title) { m_title = title; }
    bool titleIsDefault() const { return m_titleIsDefault; }
    void setTitleIsDefault(bool on) { m_titleIsDefault = on; }
    bool backgroundOn() const { return m_backgroundOn; }
    void setBackgroundOn(bool on) { m_backgroundOn = on; }
    bool castShadows() const { return m_castShadows; }
    void setCastShadows(bool on) { m_castShadows = on; }
    bool automaticColour() const { return m_automaticColour; }
    void setAutomaticColour(bool on) { m_automaticColour = on; }
    wxColour backgroundColour() const { return m_backgroundColour; }
    void setBackgroundColour(const wxColour& colour) { m_backgroundColour = colour; }
    bool staticBackground() const { return m_staticBackground; }
    void setStaticBackground(bool on) { m_staticBackground = on; }
    Transitions randomTransitions() const { return m_randomTransitions; }
    void setRandomTransitions(const Transitions& transitions) { m_randomTransitions = transitions; }

    // Every field to its reset value; durations, fades, Ken Burns and the random list from the
    // application's last choices (names of transitions not installed are left out).
    void reset();

    struct Durations {
        double picture = 0;
        double transition = 0;
        double total = 0;
    };
    // The transition count and the music length take no part.
    Durations computeDurations(int pictureCount, int transitionCount, double musicLength) const;

private:
    double m_pictureDuration = 0;
    double m_transitionDuration = 0;
    double m_transitionProportion = 0.5;
    bool m_autoLength = false;
    bool m_applyToAll = false;
    bool m_transitionsOn = true;
    bool m_itemChoiceLocked = false;
    int m_musicRepetitionCount = 1;
    bool m_globalFadeInOut = false;
    bool m_kenBurns = false;
    int m_kenBurnsKind = 0;
    vesk::P<CPluginItem> m_selectedTransition;
    wxString m_title;
    bool m_titleIsDefault = false;
    bool m_backgroundOn = false;
    bool m_castShadows = true;
    bool m_automaticColour = true;
    wxColour m_backgroundColour = *wxBLACK;
    bool m_staticBackground = false;
    Transitions m_randomTransitions;
};

}  // namespace med
