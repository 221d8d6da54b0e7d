// The editor's timeline: the row list box with the rows of a movie project (time ruler, pictures with
// their transitions, credits, subtitles, music), the item factories, queries, editing rules, maintenance
// operations and its own painting, and the thumbnail resolver.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "med/project/ProjectParts.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

namespace graphics {
class CGraphicElement;
}

namespace med {

class ITracklistWriter;
class CPluginItem;
class CSkinManager;
class CSkinManagerBitmap;
class CSubtitlePosition;
class CTextEffect;
class CTracklistBoxCopyPaste;
class CTrackListBoxButtonControls;
class CTrackListBoxTimelineRow;
class CTrackListBoxBlankItem;
class CTrackListBoxPictureItem;
class CTrackListBoxVideoClipItem;
class CTrackListBoxVideoItem;
class CTrackListBoxVideoTransitionItem;
class CTrackListBox;

constexpr int kZoomInId = 6572;
constexpr int kZoomOutId = 6573;
// Sent to the parent when pictures that could not be opened left the list: the window names them.
constexpr int kPicturesDroppedId = 6569;
constexpr int kCopyItemId = 6352;
constexpr int kPasteItemId = 6353;

// The context menu's time-based commands (the main window).
class ITracklistBoxMenuListener {
public:
    virtual ~ITracklistBoxMenuListener() = default;
    virtual void onAddAtTime(double time) = 0;
    virtual void onAddBlankAtTime(double time) = 0;
    virtual void onEdit() = 0;
};

class ITrackListBoxEmptyClickListener {
public:
    virtual ~ITrackListBoxEmptyClickListener() = default;
    virtual void onEmptyClick(CTrackListBox* trackList) = 0;
};

class CTrackListBox : public CDynamicRowListBox, public ITrackListBoxHost {
public:
    using ItemList = std::vector<ItemP>;

    // The source renders the thumbnails; the application's when none is given.
    CTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                  std::shared_ptr<IThumbnailSource> source = nullptr);
    // Stops the thumbnail worker before the window goes, so that nothing is posted to it afterwards.
    ~CTrackListBox() override;

    // ---- factories
    vesk::P<CTrackListBoxBlankItem> addBlank(const vesk::P<CEmptyItemData>& data, double duration, double start);
    virtual vesk::P<CTrackListBoxPictureItem> addPicture(const wxFileName& file, double duration, double start,
                                                         bool noTransition);
    virtual vesk::P<CTrackListBoxPictureItem> addMissingPicture(const wxFileName& file, double duration,
                                                                double start, bool noTransition);
    virtual ItemP addCredits(const vesk::P<CCreditsWizardResult>& pages, double duration);
    vesk::P<CTrackListBoxVideoTransitionItem> addTransition(const vesk::P<CPluginItem>& transition, double duration);
    vesk::P<CTrackListBoxVideoTransitionItem> addRandomTransition(double start,
                                                                  const std::vector<vesk::P<CPluginItem>>& allowed);
    vesk::P<CTrackListBoxVideoClipItem> addVideoClip(const wxFileName& file, double startPosition,
                                                     double maximumDuration, int informationFlag);
    ItemP addMusic(const vesk::P<CMusicItem>& music, double start, double duration);
    ItemP addMusicEffect(const vesk::P<CMusicItem>& music, double start, double duration, const wxString& textId,
                         const wxString& text);
    ItemP addRecording(const vesk::P<CMusicItem>& music, double start, double duration);
    ItemP addSubtitle(const vesk::P<graphics::CGraphicElement>& element, double start, double duration,
                      bool placement);
    ItemP addSubtitleElements(const std::vector<vesk::P<graphics::CGraphicElement>>& elements, double start,
                              double duration, bool placement);
    void insertSubtitle(const ItemP& subtitle);
    void removeSubtitle(CDynamicRowListBoxRowItem* subtitle);
    void moveSubtitleToFront(CDynamicRowListBoxRowItem* subtitle);
    void moveSubtitleToBack(CDynamicRowListBoxRowItem* subtitle);

    // ---- queries ("at t": from <= t <= to)
    virtual std::vector<vesk::P<CTrackListBoxVideoItem>> findVideoItemsByFile(const wxString& fullPath);
    virtual std::vector<vesk::P<CTrackListBoxPictureItem>> getPicturesAt(double t, bool inserted);
    virtual ItemList getVideoItemsAt(double t);
    virtual ItemList getPictureRowItemsAt(double t);
    vesk::P<CTrackListBoxVideoTransitionItem> getTransitionAt(double t);
    // Where files added at t go: right after the slide that t lies on (a transition at t counts for the
    // slide before it); -1 (the end) when t lies on nothing.
    double getInsertPosition(double t);
    ItemList getCreditsItemsAt(double t);
    ItemList getCreditsItemsByPosition(int position);
    ItemList getSubtitlesAt(double t);
    int countPictures();
    int countMissingPictures();
    int countVideoClips();
    double getPictureTime();
    // Where the slides lie, credits left out: the first slide's start and the last one's end (the whole
    // time line when it holds none).
    std::pair<double, double> getSlidesSpan();
    double getMarker(int kind) const;
    std::vector<graphics::CPointD> getEditMarkerPositions();
    vesk::P<CTrackListBoxVideoItemResolver> getResolver() const { return m_resolver; }
    vesk::P<ITrackListBoxThumbnailRequests> getThumbnailRequests() const override { return m_resolver; }
    // Asks for the thumbnails of the pictures not drawn yet (their colour, size and date go into a movie's
    // description); the number asked for.
    int requestWaitingThumbnails();
    bool hasContent() const { return m_hasContent; }
    bool wasItemRemoved() const { return m_itemRemoved; }
    void clearItemRemoved() { m_itemRemoved = false; }

    // ---- setters
    void setMarker(int kind, double time);
    void setMessageText(const wxString& text) { m_messageText = text; }
    void setHintText(const wxString& text);
    const wxString& getHintText() const { return m_hintText; }
    void setHintColour(const wxColour& colour);
    void setEmptyClickListener(ITrackListBoxEmptyClickListener* listener) { m_emptyClickListener = listener; }
    void setMenuListener(ITracklistBoxMenuListener* listener) { m_menuListener = listener; }
    void setOptionFlag(bool on) { m_optionFlag = on; }
    void clearAll();

    // ---- the save thread, previews and productions
    virtual void writeTracklist(ITracklistWriter* writer) = 0;

    // ---- copy and paste
    virtual void copyItem(const ItemP& item);
    virtual void pasteOnto(const ItemP& item);
    const vesk::P<CTracklistBoxCopyPaste>& getCopyBuffer() const { return m_copyBuffer; }
    // The kinds Copy is offered on: slides other than blanks, credits pages and transitions.
    static bool offersCopy(CDynamicRowListBoxRowItem* item);
    // The one selected item when Copy is offered on it, else null.
    ItemP copyableSelection() const;
    bool canPasteOntoSelection() const;
    // Every selected item that takes the copied one gets its properties; false when none did.
    bool pasteOntoSelection();
    const ItemP& getMenuItem() const { return m_menuItem; }

    // ---- rows
    const vesk::P<CTrackListBoxTimelineRow>& getTimelineRow() const { return m_timelineRow; }
    const vesk::P<CDynamicRowListBoxRowImpl>& getPictureRow() const { return m_pictureRow; }
    const vesk::P<CDynamicRowListBoxRowImpl>& getCreditsRow() const { return m_creditsRow; }
    const vesk::P<CTrackListBoxSubtitleRow>& getSubtitleRow() const { return m_subtitleRow; }
    const vesk::P<CTrackListBoxMusicEffectRow>& getMusicRow() const { return m_musicRow; }
    int getSubtitleRowIndex() const { return m_subtitleRowIndex; }
    int rowIndexOf(IDynamicRowListBoxRow* row) const;
    const vesk::P<CTrackListBoxButtonControls>& getZoomButtons() const { return m_zoomButtons; }

    // The unreadable picture's place, time and settings go to a dummy that keeps its file's name.
    void replaceByDummy(const vesk::P<CTrackListBoxPictureItem>& picture);

    // ---- the host of its items (with getThumbnailRequests and drawTimeLabel)
    CDynamicRowListBox* getRowListBox() override { return this; }

    // ---- overrides of the list box
    bool ProcessEvent(wxEvent& event) override;
    void updateLayout() override;
    void thaw() override;
    double getEndTime() override;
    void getLineRange(double from, double to, double& lineFrom, double& lineTo) override;
    void removeItemAt(int row, int index) override;
    void removeItem(CDynamicRowListBoxRowItem* item) override;
    void deleteSelection() override;
    void selectAll() override;
    void endDrag(bool cancel) override;
    void beginResize() override;
    void updateResize() override;
    void endResize(bool cancel) override;
    void onMouseMove(wxMouseEvent& event) override;
    void onLeftDown(wxMouseEvent& event) override;
    void onLeftDoubleClick(wxMouseEvent& event) override;
    void paintContent(wxDC& dc) override;
    void paintOverlay(wxDC& dc) override;
    void handleSize() override;
    void setZoom(double pixelsPerSecond) override;

    // ---- editing
    double snapTime(double time, double itemFrom, double itemTo, bool rightEdge);
    virtual void moveSelectionToNumber(int number);
    std::vector<vesk::P<CSubtitlePosition>> computeSubtitleAnchors();
    void applySubtitleAnchors(const std::vector<vesk::P<CSubtitlePosition>>& anchors, bool keepLength);
    static bool isSinglePicture(const ItemList& items);
    static bool isSingleSubtitle(const ItemList& items);
    static bool isSingleVideoClip(const ItemList& items);

    // ---- maintenance
    void trimSubtitles(double t);
    void trimMusic(double t);
    void limitTransparentCredits();
    void distributeMusic(const CMusicManager& music, int repetitions);
    // Whether the songs on the music row still lie and last exactly as distributeMusic would lay them now,
    // and where the time line and its music ended: taken before slides are added or deleted.
    struct SMusicState {
        bool distributed = true;
        double end = 0, musicEnd = 0;
    };
    SMusicState musicState(const CMusicManager& music, int repetitions);
    // Songs the user placed or trimmed stay after the slides changed from before: what runs past a shorter
    // end is cut as trimMusic cuts, songs stop before closing credits that take no music as they did before,
    // and a song cut by the old end grows back toward a later one.
    void keepMusicPlaces(const SMusicState& before, const CMusicManager& music);
    // The music list as a project keeps it beside the row: each entry's file, volume factor and length.
    struct SMusicList {
        wxArrayString files, volumes, durations;
    };
    // A project read back gives every song on the row an entry of the list of its own. The list the row was
    // laid out from comes back and its repetitions are returned: the list the project kept, entry by entry,
    // songs that found no room on the row among them; without one, the shortest list whose layout by
    // distributeMusic the row shows exactly; a row that is no such layout keeps its list, played once.
    int foldMusicList(CMusicManager& music, const SMusicList& list, int repetitions);
    void removeTransitions();
    int resetKenBurns();
    void removeRecordingsOfFile(const wxFileName& file);
    void relocateRecordings(const wxFileName& projectFile);
    void clearMusicEditingMarks();
    void clearSubtitleEditingMarks();
    void removeCaptions();
    // A hidden caption subtitle over the picture, built from the effect's facts; null when none was made.
    ItemP buildCaption(const CTextEffect& effect, CTrackListBoxPictureItem& picture, bool placement);
    void refreshCaptions(wxWindow* parent, CTextEffect& effect);

    // ---- painting
    virtual void drawMarkers(wxDC& dc);
    bool isPointerOnRuler();
    void drawTimeLabel(int x, int y, double time, bool centred, wxDC& dc) override;
    wxBitmap* makeTimeLabelBitmap(double time);
    // The label box text of an item; empty: no box.
    static wxString labelBoxText(CDynamicRowListBoxRowItem* item);

protected:
    // The picture row's kinds as the layout and the writer tell them apart.
    static bool isCredits(CDynamicRowListBoxRowItem* item);
    static bool isTransition(CDynamicRowListBoxRowItem* item);
    static bool isVideoItem(CDynamicRowListBoxRowItem* item);
    static bool isPicture(CDynamicRowListBoxRowItem* item);
    static bool isBlank(CDynamicRowListBoxRowItem* item);
    static bool isSubtitle(CDynamicRowListBoxRowItem* item);
    static int creditsPosition(CDynamicRowListBoxRowItem* item);
    static int creditsBackground(CDynamicRowListBoxRowItem* item);
    ItemP addMusicRowItem(const vesk::P<CTrackListBoxMusicItem>& item);
    void afterMusicAdded(int heightBefore);
    void moveGroup(const ItemList& dragged, double g, bool subtitles);
    double rowsHeight() { return lineHeight(); }

    bool m_hasContent = false;
    ItemP m_menuItem;
    ITracklistBoxMenuListener* m_menuListener;
    double m_playMarker = -1;
    double m_editMarker = -1;
    double m_selectMarker = -1;
    vesk::P<CTrackListBoxTimelineRow> m_timelineRow;
    vesk::P<CDynamicRowListBoxRowImpl> m_pictureRow;
    vesk::P<CTrackListBoxSubtitleRow> m_subtitleRow;
    vesk::P<CTrackListBoxMusicEffectRow> m_musicRow;
    vesk::P<CDynamicRowListBoxRowImpl> m_creditsRow;
    int m_subtitleRowIndex = -1;
    vesk::P<CTracklistBoxCopyPaste> m_copyBuffer;
    vesk::P<CTrackListBoxVideoItemResolver> m_resolver;
    vesk::P<CSkinManagerBitmap> m_editMarkerBitmap;
    vesk::P<CSkinManagerBitmap> m_playMarkerBitmap;
    vesk::P<CTrackListBoxButtonControls> m_zoomButtons;
    wxString m_hintText;
    wxColour m_hintColour;
    vesk::P<CSkinManager> m_skinManager;
    wxString m_messageText;
    bool m_optionFlag = false;
    ITrackListBoxEmptyClickListener* m_emptyClickListener = nullptr;
    std::vector<vesk::P<CSubtitlePosition>> m_subtitleAnchors;
    // The slides' span as the picture row was last laid out: a picture just appended lies past it, and the
    // theme layer that ended with the last slide ends with the new one.
    std::optional<std::pair<double, double>> m_slidesLaidOut;
    bool m_itemRemoved = false;

private:
    // Songs that ended within the music's room before it shrank end at musicEnd now.
    void stopSongsBefore(double musicEnd, double oldMusicEnd);
    ItemP startAnchorAt(double t, bool inserted);
    ItemP endAnchorAt(double t, bool inserted);
    void onCopy(wxCommandEvent& event);
    void onPaste(wxCommandEvent& event);
    void paintDropPosition(wxDC& dc);
    void paintTimeCursor(wxDC& dc);
    void paintHintBar(wxDC& dc);
    void paintSnapHintBar(wxDC& dc);
    void paintMessage(wxDC& dc);
    void paintLabelBox(wxDC& dc);
    wxBitmap makeBarBitmap(const wxColour& background);
    int barY();

    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
