// Everything the new-project wizard decides, and how it becomes a project: the slideshow (pictures,
// transitions, captions) and its audio (music, narrations) through a track-list writer.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/filename.h>

#include "graphics/GraphicContainer.h"
#include "med/services/PluginItem.h"
#include "med/project/ProjectParts.h"
#include "med/project/KenBurnsParams.h"
#include "med/effects/Theme.h"
#include "med/project/TracklistWriter.h"
#include "med/media/NewProjectWizardItem.h"
#include "vesk/Random.h"

namespace med {

// Holds the choices of the wizard's pages and the items they apply to. The pages fill it through
// plain setters that check nothing, so odd values are dealt with where they are read. The write
// methods are not const: writeVideoTrack changes the stored durations and the start times of the
// picture items.
class CNewProjectWizardResult : public vesk::CObject {
public:
    // Marks the elements of a theme document that belong to the caption; makeCaptionDocument
    // removes those without it.
    static constexpr const char* kSubtitleTag = "med.CThemeCategory.tc_subtitle";

    CNewProjectWizardResult();

    int getSlideshowMode() const { return m_slideshowMode; }
    void setSlideshowMode(int mode) { m_slideshowMode = mode; }
    int getFixedLengthChoice() const { return m_fixedLengthChoice; }
    void setFixedLengthChoice(int choice) { m_fixedLengthChoice = choice; }
    double getCustomLength() const { return m_customLength; }
    void setCustomLength(double seconds) { m_customLength = seconds; }
    int getTransitionMode() const { return m_transitionMode; }
    void setTransitionMode(int mode) { m_transitionMode = mode; }
    int getKenBurnsMode() const { return m_kenBurnsMode; }
    void setKenBurnsMode(int mode) { m_kenBurnsMode = mode; }
    bool isDiscardRecordings() const { return m_discardRecordings; }
    void setDiscardRecordings(bool discard) { m_discardRecordings = discard; }
    double getFactor() const { return m_factor; }
    void setFactor(double factor) { m_factor = factor; }
    double getEnergyLevel() const { return m_energyLevel; }
    void setEnergyLevel(double level) { m_energyLevel = level; }
    double getPictureDuration() const { return m_pictureDuration; }
    void setPictureDuration(double seconds) { m_pictureDuration = seconds; }
    double getTransitionDuration() const { return m_transitionDuration; }
    void setTransitionDuration(double seconds) { m_transitionDuration = seconds; }
    wxFileName getProjectFile() const { return m_projectFile; }
    void setProjectFile(const wxFileName& file) { m_projectFile = file; }
    uint32_t getRandomSeed() const { return m_randomSeed; }
    void setRandomSeed(uint32_t seed) { m_randomSeed = seed; }
    int getRecommendedPictureCount() const { return m_recommendedPictureCount; }
    void setRecommendedPictureCount(int count) { m_recommendedPictureCount = count; }
    bool isThemeDownloaded() const { return m_themeDownloaded; }
    void setThemeDownloaded(bool downloaded) { m_themeDownloaded = downloaded; }
    vesk::P<CKenBurnsParams> getFixedKenBurns() const { return m_fixedKenBurns; }
    void setFixedKenBurns(const vesk::P<CKenBurnsParams>& movement) { m_fixedKenBurns = movement; }
    vesk::P<CPluginItem> getFixedTransition() const { return m_fixedTransition; }
    void setFixedTransition(const vesk::P<CPluginItem>& transition) { m_fixedTransition = transition; }
    vesk::P<theme::CTheme> getTheme() const { return m_theme; }
    void setTheme(const vesk::P<theme::CTheme>& theme) { m_theme = theme; }

    void setTransitionPool(const std::vector<vesk::P<CPluginItem>>& pool) { m_transitionPool = pool; }
    void setKenBurnsPool(const std::vector<vesk::P<CKenBurnsParams>>& pool) { m_kenBurnsPool = pool; }
    void setMusicItems(const std::vector<vesk::P<CMusicItem>>& items) { m_musicItems = items; }
    std::vector<vesk::P<CMusicItem>> getMusicItems() const { return m_musicItems; }
    // Copies the pointers, not the items, so the start times set by writeVideoTrack land in the
    // very objects the caller still holds.
    void setPictureItems(const std::vector<vesk::P<CNewProjectWizardItem>>& items) { m_pictureItems = items; }
    std::vector<vesk::P<CNewProjectWizardItem>> getPictureItems() const { return m_pictureItems; }

    // Sum over the music items in seconds, 0 without music.
    double getMusicLength() const;
    // 30, 45, 60, 90, 120, 300, 600, 900 s, the custom length for 8, else 0.
    double getFixedLength() const;
    // The caller owns the generator and passes it on from pick to pick, so that all draws of one
    // run come from a single sequence.
    vesk::P<CPluginItem> pickTransition(vesk::CMersenneTwisterRandomNumberGenerator& random) const;
    vesk::P<CKenBurnsParams> pickKenBurns(vesk::CMersenneTwisterRandomNumberGenerator& random) const;

    // Before writeAudioTrack: it stores every picture's start time.
    void writeVideoTrack(ITracklistWriter& writer);
    // Writes music first, then the narrations of the pictures that have one.
    void writeAudioTrack(ITracklistWriter& writer);

    // The caption's document in a box of the display's thumbnail size.
    vesk::P<graphics::CGraphicDocument> makeCaptionDocument(const wxString& caption) const;

private:
    // Used without a theme and when the theme yields no caption document; it depends on nothing
    // but the caption and the box size.
    vesk::P<graphics::CGraphicDocument> makePlainCaption(const wxString& caption, double width,
                                                         double height) const;

    // 2 fits the pictures to the music, 3 to the fixed length. In mode 1 the picture page lays out
    // no placeholders.
    int m_slideshowMode = 0;
    // Index into the table of getFixedLength, with 8 for m_customLength.
    int m_fixedLengthChoice = 0;
    // 0 means no transitions: writeVideoTrack then sets their duration to 0.
    int m_transitionMode = 1;
    // pickKenBurns does not look at this mode; it goes by the fixed movement and the pool alone,
    // so these have to be set to match.
    int m_kenBurnsMode = 1;
    double m_customLength = 0;
    // When set, the picture page deletes the narration files of its items as it is destroyed.
    bool m_discardRecordings = false;
    double m_factor = 1.0;
    double m_energyLevel = 0;
    // In seconds, like the transition duration. An input in the modes without a total length, but
    // a result of writeVideoTrack in modes 2 and 3.
    double m_pictureDuration = 0;
    double m_transitionDuration = 0;
    wxFileName m_projectFile;
    // The constructor replaces this 0 with a random number. Setting a new seed is what makes the
    // next writeVideoTrack choose differently.
    uint32_t m_randomSeed = 0;
    // The number of places the picture page offers, and the limit above which it asks or warns.
    int m_recommendedPictureCount = 0;
    bool m_themeDownloaded = false;
    vesk::P<CKenBurnsParams> m_fixedKenBurns;
    // Takes precedence over the pool below; the fixed movement does the same for its own pool.
    vesk::P<CPluginItem> m_fixedTransition;
    // May be null; captions are then drawn plainly.
    vesk::P<theme::CTheme> m_theme;
    std::vector<vesk::P<CPluginItem>> m_transitionPool;
    std::vector<vesk::P<CKenBurnsParams>> m_kenBurnsPool;
    std::vector<vesk::P<CMusicItem>> m_musicItems;
    // Can contain placeholders, which have no file; writeVideoTrack skips them, though they still
    // count in the positions.
    std::vector<vesk::P<CNewProjectWizardItem>> m_pictureItems;
};

}  // namespace med
