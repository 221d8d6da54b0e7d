// The editing canvas of the main window: the video editor panel with a graphic editor inside, whose
// elements belong to the time line's subtitle items, and the slideshow flavour with its on-canvas buttons.
#pragma once

#include <vector>

#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControls.h"
#include "med/editor/VideoEditorPanel.h"

namespace med {

class CTrackListBoxSubtitleItem;

// What the window answers to its canvas; the window outlives the canvas.
class IVideoEditorPanelEditorPainterListenerBridge {
public:
    virtual ~IVideoEditorPanelEditorPainterListenerBridge() = default;
    // The overlay over the canvas (hint text, safe zones).
    virtual void paintCanvasOverlay(graphics::components::IView* view, const graphics::CPaintContext& context) = 0;
};

class IVideoEditorPanelEditorListenerBridge : public IVideoEditorPanelEditorPainterListenerBridge {
public:
    // False stops the operation; asked before it is executed, undone or redone.
    virtual bool applyCanvasOperation(graphics::components::COperation* operation, bool undo, bool redo) = 0;
    virtual void onCanvasElementsReplaced(graphics::components::COperation* operation, bool undo, bool redo) = 0;
    // Null (handled false): the editor makes the new element's operation itself.
    virtual vesk::P<graphics::components::COperation> createNewElementOperation(graphics::CGraphicElement* element,
                                                                                bool& handled) = 0;
    virtual void extendCanvasContextMenu(wxMenu* menu) = 0;
    virtual void onCanvasSelectionChanged() = 0;
};

// Hands the editor's notifications and its extra painting to the window.
class CVideoEditorPanelEditorListenerBridge : public vesk::CObject,
                                              public graphics::components::IEditorListener,
                                              public virtual graphics::components::IPainter {
public:
    explicit CVideoEditorPanelEditorListenerBridge(IVideoEditorPanelEditorListenerBridge* target) : m_target(target) {}

    void onContextMenu(wxMenu* menu) override { m_target->extendCanvasContextMenu(menu); }
    bool canExecute(graphics::components::COperation* operation, bool undo, bool redo) override {
        return m_target->applyCanvasOperation(operation, undo, redo);
    }
    void onExecuted(graphics::components::COperation* operation, bool undo, bool redo) override {
        m_target->onCanvasElementsReplaced(operation, undo, redo);
    }
    vesk::P<graphics::components::COperation> onEditElement(graphics::CGraphicElement* element,
                                                              bool& handled) override {
        return m_target->createNewElementOperation(element, handled);
    }
    void onSelectionChanged() override { m_target->onCanvasSelectionChanged(); }
    void paint(graphics::components::IView* view, const graphics::CPaintContext& context) override {
        m_target->paintCanvasOverlay(view, context);
    }

private:
    IVideoEditorPanelEditorListenerBridge* m_target;
};

class CVideoEditorPanelEditor : public CVideoEditorPanel {
public:
    CVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* target);
    ~CVideoEditorPanelEditor() override;

    vesk::P<graphics::CGraphicElement> addNewText() override;
    vesk::P<graphics::CGraphicElement> addNewImage() override;
    vesk::P<graphics::CGraphicElement> addNewShape() override;
    void showDocument(const vesk::P<graphics::CGraphicContainer>& document) override;
    void showFrame(const wxBitmap* bitmap) override;

    graphics::components::CEditor* getEditor() const { return m_editor; }
    void clearSelection();
    int getSelectionCount() const;
    // The item the i-th selected element belongs to; null without one. An owner of another kind raises
    // vesk::CCastError.
    vesk::P<CTrackListBoxSubtitleItem> getSelectedSubtitleItem(int i) const;
    void highlightSelectedItems();
    void selectFirstElementOf(const vesk::P<CTrackListBoxSubtitleItem>& item);
    void refreshSubtitleItemLooks();
    // Whether the canvas shows elements of its own now (the overlay document holds any).
    bool hasElements() const;
    // The window going away: nothing reaches it from the canvas any more.
    void detachTarget();

private:
    void onContentChanged(graphics::components::CNotifyEvent&) { refreshSubtitleItemLooks(); }

    graphics::components::CEditor* m_editor = nullptr;
    vesk::P<CVideoEditorPanelEditorListenerBridge> m_bridge;
};

class CSlideshowVideoEditorPanelEditor : public CVideoEditorPanelEditor {
public:
    enum { kChangeTransitionId = 6221, kSaveViewAsThemeId = 6224, kEditId = 6225 };

    CSlideshowVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* target);
    ~CSlideshowVideoEditorPanelEditor() override;

    void setBackgroundImage(const wxImage* image) override;
    vesk::P<graphics::CGraphicElement> addNewText() override;
    vesk::P<graphics::CGraphicElement> addNewImage() override;
    vesk::P<graphics::CGraphicElement> addNewShape() override;
    void showDocument(const vesk::P<graphics::CGraphicContainer>& document) override;
    void onControlsCreated(graphics::components::CGraphicScreenControls* controls) override;

    void setSaveViewAsThemeVisible(bool on);
    // What was last asked, also before the buttons are made.
    bool isSaveViewAsThemeVisible() const { return m_saveViewAsThemeWanted; }
    void setEditVisible(bool on);
    void setSpareToolVisible(bool on);
    void setRotateButtonsVisible(bool on);

    // The buttons once made (null before the first background picture).
    using ButtonP = vesk::P<graphics::components::CGraphicScreenButton>;
    const std::vector<ButtonP>& getRightButtons() const { return m_rightButtons; }
    const ButtonP& getChangeTransitionButton() const { return m_changeTransitionButton; }
    const ButtonP& getSaveViewAsThemeButton() const { return m_saveViewAsThemeButton; }
    const ButtonP& getEditButton() const { return m_editButton; }
    const ButtonP& getRotateLeftButton() const { return m_rotateLeftButton; }
    const ButtonP& getRotateRightButton() const { return m_rotateRightButton; }
    // Whether Edit and both turn buttons are shown (false before they exist).
    bool arePictureToolsVisible() const;

private:
    void layoutRightColumn();
    vesk::P<graphics::CGraphicElement> showThemeButtonFor(const vesk::P<graphics::CGraphicElement>& element);

    std::vector<ButtonP> m_rightButtons;
    bool m_saveViewAsThemeWanted = false;
    ButtonP m_changeTransitionButton, m_saveViewAsThemeButton, m_rotateRightButton, m_rotateLeftButton,
        m_spareToolButton, m_editButton;
};

}  // namespace med
