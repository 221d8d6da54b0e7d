// The credits wizard's editor page for scrolling credits: one tall page in an embedded graphic editor that
// scrolls under a fixed band of the movie picture's size. Outside the band the view is veiled, the band is
// framed and the chosen background (or the movie at that moment) shows behind it. An invisible extent
// element lets the page scroll from below the band to above it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/timer.h>

#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControls.h"
#include "med/controls/EditorPainter.h"
#include "med/wizards/CreditsWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

class wxMenu;
class wxTextCtrl;

namespace med {

class CCreditsWizardEditModulesList;

class CCreditsWizard::CEditScrollingPage : public CXrcHelpWizardPage,
                                           public CCreditsWizard::ICreditsWizardPage,
                                           public IEditorPainterListener {
public:
    enum {
        kTemplatesList = 6583, kBackgroundTimer = 6204, kTopButton = 6587, kBottomButton = 6588,
        kTopMenu = 6589, kBottomMenu = 6690, kMenuEntries = 101
    };

    CEditScrollingPage(common::dialog::wx::CWizard* wizard, ICreditsWizardImagePreviewListener* preview);
    ~CEditScrollingPage() override;

    bool isComplete() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;
    // Identifier -1: the band's background behind the page; 1: the veils and the band's frame above it.
    void paintLayer(int identifier, graphics::components::IView* view, const graphics::CPaintContext& context) override;

    // The templates as a popup menu over the editor at the position (canvas pixels); nothing without templates.
    void showTemplateMenu(int firstId, const wxPoint& position);
    // A copy of the template above the content (5 units apart) or right below it.
    void insertTemplate(int index, bool atTop);
    // The lowest edge of the page's own elements; 0 without any.
    double contentBottom() const;
    // Moves the content's top to y = 0 and stretches the extent element around it; with setView also shows
    // the top or the bottom of the content.
    void layoutScrollPage(bool setView, bool atTop);
    void onBackgroundTimer();
    // The field's seconds, cut to whole ones; 30 for text that is no finite number of 0 or more.
    double readDuration() const;

    // Tests look at the menu instead of popping it up.
    using MenuPresenter = std::function<void(wxMenu& menu, const wxPoint& position)>;
    void setMenuPresenter(MenuPresenter presenter) { m_menuPresenter = std::move(presenter); }

    graphics::components::CEditor* getEditor() const { return m_editor; }
    CCreditsWizardEditModulesList* getTemplatesList() const { return m_templates; }
    wxTextCtrl* getDurationField() const { return m_duration; }
    vesk::P<graphics::CGraphicDummy> getExtentElement() const { return m_extent; }
    vesk::P<CCreditsWizardResult> getResultCopy() const { return m_resultCopy; }
    vesk::P<graphics::components::CGraphicScreenButton> getTopButton() const { return m_topButton; }
    vesk::P<graphics::components::CGraphicScreenButton> getBottomButton() const { return m_bottomButton; }
    vesk::P<graphics::components::CGraphicScreenControls> getScreenControls() const { return m_controls; }
    const wxBitmap* getBackgroundBitmap() const { return m_backgroundBitmap.get(); }
    bool isScrolling() const { return m_scrolling; }
    wxTimer& getBackgroundTimer() { return m_backgroundTimer; }
    // The movie time shown behind the band for transparent credits at the view's scroll position.
    double backgroundTime(const graphics::CPaintContext& context) const;

private:
    void onContentChanged(graphics::components::CNotifyEvent& event);
    void onViewScrolled(graphics::components::CNotifyEvent& event);
    void onViewResized(graphics::components::CNotifyEvent& event);
    void paintBackground(const graphics::CPaintContext& context, double bandWidth, double bandHeight);
    void paintVeilsAndFrame(const graphics::CPaintContext& context, double bandWidth, double bandHeight);
    void setEditedDocument(const vesk::P<graphics::CGraphicDocument>& document);
    graphics::CPointD viewSize(const graphics::CPaintContext& context) const;

    double m_aspect;
    graphics::components::CEditor* m_editor = nullptr;
    CCreditsWizardEditModulesList* m_templates = nullptr;
    wxTextCtrl* m_duration = nullptr;
    wxTimer m_backgroundTimer;
    vesk::P<graphics::CGraphicDummy> m_extent;
    ICreditsWizardImagePreviewListener* m_preview;
    vesk::P<CCreditsWizardResult> m_resultCopy;
    // Pages after the first, kept as read: the page edits the first and writes them back after it.
    std::vector<vesk::P<graphics::CGraphicDocument>> m_laterPages;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    bool m_scrolling = false;
    vesk::P<graphics::components::CGraphicScreenControls> m_controls;
    vesk::P<graphics::components::CGraphicScreenButton> m_topButton;
    vesk::P<graphics::components::CGraphicScreenButton> m_bottomButton;
    vesk::P<CEditorPainter> m_backPainter;
    vesk::P<CEditorPainter> m_frontPainter;
    MenuPresenter m_menuPresenter;
};

}  // namespace med
