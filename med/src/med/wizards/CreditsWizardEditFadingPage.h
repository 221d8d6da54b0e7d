// The credits wizard's editor page for fading credits: one page document at a time in an embedded graphic
// editor, the templates at its left, the strip of pages and the duration of all pages at its right.
// The page edits copies of the result's pages; the result gets them back only when the page stores.
#pragma once

#include <functional>
#include <memory>

#include <wx/timer.h>

#include "graphics/components/Editor.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/GraphicControls.h"
#include "med/controls/EditorPainter.h"
#include "med/wizards/CreditsWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

class wxTextCtrl;

namespace med {

class CCreditsWizardEditModulesList;
class CCreditsWizardEditPagesList;

class CCreditsWizard::CEditFadingPage : public CXrcHelpWizardPage,
                                        public CCreditsWizard::ICreditsWizardPage,
                                        public IEditorPainterListener {
public:
    enum { kTemplatesList = 6584, kPagesList = 6585, kThumbnailTimer = 6586 };

    CEditFadingPage(common::dialog::wx::CWizard* wizard, ICreditsWizardImagePreviewListener* preview);
    ~CEditFadingPage() override;

    bool ProcessEvent(wxEvent& event) override;

    bool isComplete() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;
    // The frame of the visible picture over the page (the painter of identifier 1).
    void paintLayer(int identifier, graphics::components::IView* view, const graphics::CPaintContext& context) override;

    void addNewPage();
    void deleteSelectedPage();
    void onPageSelected();
    void showPage(const vesk::P<graphics::CGraphicDocument>& page);
    void onTemplateActivated();
    void onThumbnailTimer();
    // The field's seconds, cut to whole ones; 30 for text that is no finite number of 0 or more.
    double readDuration() const;
    // The background of the current page for the result copy with the field's duration; null for none.
    wxBitmap* getPageBackground(const CCreditsWizardResult& result) const;

    // Tests answer the overwrite question themselves.
    using QuestionPresenter = std::function<int(const wxString& message, const wxString& caption)>;
    void setQuestionPresenter(QuestionPresenter presenter) { m_question = std::move(presenter); }

    graphics::components::CEditor* getEditor() const { return m_editor; }
    graphics::components::CGraphicScreenControls* getScreenControls() const { return m_screenControls.get(); }
    CCreditsWizardEditModulesList* getTemplatesList() const { return m_templates; }
    CCreditsWizardEditPagesList* getPagesList() const { return m_pages; }
    vesk::P<graphics::CGraphicDocument> getCurrentPage() const { return m_currentPage; }
    vesk::P<graphics::CGraphicDocument> getBackgroundDocument() const { return m_background; }
    wxTextCtrl* getDurationField() const { return m_duration; }
    int getThumbnailRenders() const { return m_thumbnailRenders; }

private:
    void onDocumentChanged(graphics::components::CNotifyEvent& event);
    void rerenderThumbnail(const vesk::P<graphics::CGraphicDocument>& page);
    vesk::P<graphics::CGraphicDocument> newPage() const;

    double m_aspect;
    graphics::components::CEditor* m_editor = nullptr;
    CCreditsWizardEditModulesList* m_templates = nullptr;
    CCreditsWizardEditPagesList* m_pages = nullptr;
    wxTextCtrl* m_duration = nullptr;
    vesk::P<graphics::CGraphicDocument> m_background;
    ICreditsWizardImagePreviewListener* m_preview;
    graphics::components::CEventForwarder m_forwarder;
    vesk::P<CCreditsWizardResult> m_resultCopy;
    vesk::P<CEditorPainter> m_painter;
    vesk::P<graphics::components::CGraphicScreenControls> m_screenControls;
    bool m_changedSinceTick = false;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    wxTimer m_thumbnailTimer;
    vesk::P<graphics::CGraphicDocument> m_currentPage;
    QuestionPresenter m_question;
    int m_thumbnailRenders = 0;
};

}  // namespace med
