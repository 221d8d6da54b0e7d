// The interactive editor of one graphic document: a view with a selection and its handles, drags,
// guide lines, an undo history with the owner's veto, and notification channels for the owner.
#pragma once

#include <wx/filename.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/ImageElement.h"
#include "graphics/Resources.h"
#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/Table.h"
#include "graphics/TextElement.h"
#include "graphics/components/DragHandles.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/Operation.h"
#include "graphics/components/View.h"

namespace graphics {
class CGraphicShape;
class CGraphicTable;
class CGraphicText;
}  // namespace graphics

namespace graphics::components {

class IEditorListener {
public:
    virtual ~IEditorListener() = default;
    virtual void onInsertMenu(wxMenu* menu) {}
    virtual void onContextMenu(wxMenu* menu) {}
    virtual void onElementInserted(CGraphicElement* element) {}
    // Asked before an operation is executed, undone or redone; false stops it.
    virtual bool canExecute(COperation* operation, bool undo, bool redo) { return true; }
    virtual void onExecuted(COperation* operation, bool undo, bool redo) {}
    // Setting handled takes the returned operation (null: nothing to do) instead of the editor's dialog.
    virtual vesk::P<COperation> onEditElement(CGraphicElement* element, bool& handled) {
        handled = false;
        return nullptr;
    }
    virtual void onSelectionChanged() {}
    virtual void onDragStarted() {}
    virtual void onFolderChanged(int index, const wxFileName& folder) {}
};

class CEditor : public CView, public IEditor {
public:
    // Command ids; 5205 is the auto-scroll timer.
    enum {
        kSelectAll = 5200, kUndo = 5201, kRedo = 5202, kEdit = 5203, kClear = 5204, kAutoScrollTimer = 5205,
        kEditBackground = 5207, kClearBackground = 5208, kDelete = 5209, kCut = 5210, kCopy = 5211, kPaste = 5212,
        kDuplicate = 5214, kToFront = 5215, kToBack = 5216, kAddText = 5217, kAddShape = 5218,
        kAddTextCircle = 5219, kAddTable = 5221, kRotateLeft = 5222, kMirrorX = 5223, kMirrorY = 5224,
        kRotateRight = 5249, kAddImage = 5250, kAddAnimation = 5251, kMirrorForSelection = 5252,
        kZoomElement = 5253, kPlay = 5259, kStop = 5260, kFirstArrangeEntry = 5466, kLastArrangeEntry = 5566,
        kAcquireImage = 5567, kAcquireBackground = 5568
    };

    struct AssignMenuEntry {
        int mode = 0;
        CRectD area;
    };

    CEditor();
    CEditor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
            vesk::P<vesk::gui::IBaseSkinProvider> scrollBarSkin = nullptr, long style = 0);
    ~CEditor() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) override;

    // Configuration
    void setListener(IEditorListener* listener) { m_listener = listener; }
    IEditorListener* getListener() const { return m_listener; }
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setBoundingRect(const CRectD& rect) {
        m_boundingRect = rect;
        m_boundingRectActive = true;
    }
    void setTextFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) { m_textFactory = factory; }
    vesk::P<ICreateRichTextBufferFactory> getTextFactory() const { return m_textFactory; }
    void setPageControls(const vesk::P<CGraphicControls>& controls) { m_pageControls = controls; }
    vesk::P<CGraphicControls> getPageControls() const { return m_pageControls; }
    void setFolder(int index, const wxFileName& folder) { m_folders.at(size_t(index)) = folder; }
    wxFileName getFolder(int index) const { return m_folders.at(size_t(index)); }
    vesk::P<COperationHistory> getHistory() const { return m_history; }
    void clearHistory() { m_history->clear(); }
    vesk::P<COperation> getRedoOperation() const { return m_history->getRedoOperation(); }
    vesk::P<CCustomEventHub> getContentChangedHub() const { return m_contentChangedHub; }
    vesk::P<CCustomEventHub> getModifiedHub() const { return m_modifiedHub; }
    vesk::P<CCustomEventHub> getHistoryChangedHub() const { return m_historyChangedHub; }
    vesk::P<CCustomEventHub> getSelectionChangedHub() const { return m_selectionChangedHub; }
    vesk::P<CCustomEventHub> getStructureChangedHub() const { return m_structureChangedHub; }
    vesk::P<CCustomEventHub> getElementInsertedHub() const { return m_elementInsertedHub; }
    vesk::P<CCustomEventHub> getControlActivatedHub() const { return m_controlActivatedHub; }
    int getPaintMode() const { return m_paintMode; }

    // Selection
    void addToSelection(const vesk::P<CGraphicElement>& element, bool updateHandles);
    void addToSelectionWithGroup(const vesk::P<CGraphicElement>& element, bool updateHandles);
    void clearSelection(bool updateHandles);
    void selectAll();
    int getSelectedCount() const { return int(m_selection.size()); }
    vesk::P<CGraphicElement> getSelected(int index) const { return m_selection.at(size_t(index)); }
    void addSelectionToOperation(COperationElement* operation);
    CRectD getSelectionRect() const;
    bool canMirrorSelection() const;
    bool canRotateSelection() const;
    std::vector<int> getSelectionGroups(bool commonOnly) const;
    void updateSelectionHandles();
    void updateHandlePositions();
    void stopAnimations();

    // IEditor
    int getGuideLineCount() override { return int(m_guideLines.size()); }
    void addGuideLine(const vesk::P<CGuideLine>& line) override;
    void removeGuideLine(CGuideLine* line) override;
    void setSelection(const std::vector<vesk::P<CGraphicElement>>& selection, bool updateHandles) override;
    std::vector<vesk::P<CGraphicElement>> getSelection() override { return m_selection; }
    const std::vector<vesk::P<CGuideLine>>& getGuideLines() const { return m_guideLines; }

    // Drags
    virtual void beginDrag(const vesk::P<CDragController>& controller);
    void endDrag(bool cancel);
    vesk::P<CDragController> getDragController() const { return m_dragController; }
    vesk::P<CDragInfos> makeDragInfos();
    CRectD getMarginArrowRect(int side);

    // The handles as now built: index 0 to 8, null where none.
    vesk::P<CGraphicHandleMoveResize> getHandle(int i) const { return m_handles.at(size_t(i)); }
    vesk::P<CGraphicHandleRotate> getRotateHandle() const { return m_rotateHandle; }
    const std::vector<vesk::P<CGraphicHandleAnimation>>& getAnimationHandles() const { return m_animationHandles; }
    vesk::P<CGraphicControls> getHandleContainer() const { return m_handleContainer; }

    // Other
    void collectBackgroundElements(COperationElement* operation);
    vesk::P<CGraphicContainer> makeCompositeDocument(bool withoutSelected);
    void notifyContentChanged();
    void notifyStructureChanged();
    void notifyControlActivated(const vesk::P<CGraphicControl>& control, int id);
    void notifyHistoryChanged();
    void notifyModified();
    void notifySelectionChanged();
    void notifyElementInserted(CGraphicElement* element);
    bool executeOperation(const vesk::P<COperation>& operation);
    bool undo();
    bool redo();

    // Commands
    void deleteSelection();
    void copySelection();
    // The selection reaches the clipboard even when the listener refuses the deletion.
    void cutSelection();
    void duplicateSelection();
    // A pasted document, else a bitmap and a text, in one step; what was pasted is selected.
    void pasteFromClipboard();
    CPointD findFreePosition(const CPointD& start, double step);
    void moveSelectionToFront(bool front);
    void groupSelection();
    void ungroupSelection();
    void rotateSelection(double degrees);
    void rotateSelectionQuarter(bool left);
    void mirrorSelection(bool horizontal);
    void refreshAfterChange(bool updateHandles);
    // Starts or stops the one selected animation element.
    void playSelected(bool play);
    // Whether the update-UI rule of the command enables it now; true for commands without a rule.
    bool isCommandEnabled(int id);

    // Element dialogs: each accepted dialog becomes one operation; a cancelled one gives null.
    enum { kMoveResize = 5257 };

    // Menu builders for the hosts
    virtual void appendEditMenuItems(wxMenu* menu);
    virtual void appendInsertMenuItems(wxMenu* menu);
    virtual void appendArrangeMenuItems(wxMenu* menu);

    // Pointer, keys and painting
    void onMotion(wxMouseEvent& event) override;
    void onButtonDown(wxMouseEvent& event) override;
    void onButtonUp(wxMouseEvent& event) override;
    void onLeaveWindow(wxMouseEvent& event) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onElementButtonDown(wxMouseEvent& event, CGraphicElement* hit) override;
    void onElementDClick(wxMouseEvent& event, CGraphicElement* hit) override;
    void onElementMotion(wxMouseEvent& event, CGraphicElement* hit) override;
    void updateCursor(CGraphicElement* hit) override;
    void paint(wxDC& dc) override;
    void paintContent(CPaintContext& context) override;
    void paintLayersAbove(CPaintContext& context) override;
    void paintRulers(CPaintContext& context) override;
    void paintDecorations(CPaintContext& context) override;
    void preparePaintContext(CPaintContext& context) override;
    void setPaintedBounds(const CRectD& rect) override { CView::setPaintedBounds(rect); }
    void startTransition(const vesk::P<CGraphicContainer>& nextDocument,
                         const vesk::P<CTransitionController>& controller) override;
    virtual void paintMarginArrows(CPaintContext& context);
    virtual void paintControlLabels(CPaintContext& context);
    virtual void paintGuideLines(CPaintContext& context);
    void prepareDragPicture(CPaintContext& context);
    // Re-runs the running gesture at the pointer's current position.
    void updateDragFeedback();
    // (x, y) in window pixels; the left and top edges are inside, the right and bottom ones outside.
    bool isPointInSelection(int x, int y);
    // One tick of the auto-scroll timer with the pointer at this client position.
    void autoScrollStep(const wxPoint& pointer);
    bool isMarginSideActive(int side);
    double getAutoScrollSpeed(int side) const { return m_autoScroll[side & 3]; }
    // The modifier keys the gestures, the presses and the arrange menu read; the system's by default.
    void setKeyState(const vesk::P<IKeyState>& keys) { m_keyState = keys ? keys : getSystemKeyState(); }
    void setLabelFont(const wxFont& font) { m_labelFont = font; }
    void setLabelColour(const wxColour& colour) { m_labelColour = colour; }
    void paintCanvas(wxDC& dc, int width, int height) override;

    // Context menu
    virtual void buildContextMenu(wxMenu* menu, int x, int y, bool withInsert);
    const std::vector<AssignMenuEntry>& getAssignMenuEntries() const { return m_assignMenuEntries; }
    CPointD getContextPoint() const { return m_contextPoint; }
    void arrangeFromEntry(int id);

    // Insertion, editing and arrangement. x, y: the new element's top-left; negative: its default place.
    vesk::P<CGraphicElement> insertImage(double x, double y, bool select, const wxBitmap* bitmap = nullptr);
    vesk::P<CGraphicElement> insertAnimation(double x, double y, bool select);
    vesk::P<CGraphicElement> insertShape(double x, double y, bool select, int shapeKind, CFreeForm* freeForm);
    vesk::P<CGraphicElement> insertTable(double x, double y, const vesk::P<CGraphicTable>& table, bool select);
    vesk::P<CGraphicElement> insertNewTable(double x, double y, bool select);
    vesk::P<CGraphicElement> insertText(double x, double y, bool select);
    vesk::P<CGraphicElement> insertTextCircle(double x, double y, bool select);
    vesk::P<CGraphicElement> insertReflection(bool select);
    // The container's texts grown to their text as this view paints them (growTextsToFit); a text the user
    // resized keeps the size he gave it.
    bool growTexts(CGraphicContainer& container, const CRectD& area, const CGraphicElement* skip = nullptr) const;
    // From now on a changed text grows within area as part of the change, so that one undo takes back both;
    // skip stays as it is.
    void setTextGrowth(const CRectD& area, const vesk::P<CGraphicElement>& skip);
    void editElement();
    // The operation the element's dialog produced; null when cancelled or the kind has none.
    virtual vesk::P<COperation> runEditDialog(CGraphicElement* element);
    virtual vesk::P<COperation> editTextElement(CGraphicText* text);
    virtual vesk::P<COperation> editAnimationElement(animation::CGraphicAnimationImage* element);
    virtual vesk::P<COperation> editTableElement(CGraphicTable* table);
    virtual vesk::P<COperation> editImageElement(CGraphicImage* image);
    virtual vesk::P<COperation> editShapeElement(CGraphicShape* shape);
    void clearSelectionContent();
    void convertToTextCircle();
    void clearBackground();
    // Without a bitmap the user picks a file.
    vesk::P<CGraphicElement> loadBackground(const wxBitmap* bitmap);
    // The acquire-image dialog's picture as a selected image, or as the background.
    vesk::P<CGraphicElement> insertAcquiredImage(bool asElement);
    void useAsBackground(const vesk::P<CGraphicImage>& image);
    void arrangeSelection(int mode, const CRectD& area);
    // Moves and scales the selection from its rectangle onto edited, one step.
    void moveResizeSelection(const CRectD& edited);
    void editMoveResize();
    void fitPlaceholderToImage();
    void zoomToSelection();
    int appendViewMenuItems(wxMenu* menu) override;
    void appendViewTools(wxToolBar* toolBar) override;

    // Overrides of the view
    void removeAllLayers() override;
    void clear() override;
    void setDocument(const vesk::P<CGraphicContainer>& document) override;
    void addAccelerators(std::vector<AcceleratorEntry>& entries) override;
    wxString getCommandLabel(int id, const wxString& accelerator) override;

private:
    void initEditor();
    void bindCommands();
    void bindDialogCommands();
    void bindAcquireCommands();
    void addHandleLayer();
    void dispatchOn(const vesk::P<CCustomEventHub>& hub, int id = 0, CGraphicElement* element = nullptr);
    void bindPointerEvents();
    void bindMenuCommands();

protected:
    // Shows the context menu modally at p (window pixels).
    virtual void popupContextMenu(wxMenu* menu, const wxPoint& p);
    // "The image could not be loaded." in a message box.
    virtual void showPictureError();

private:
    void dropDragPictures();

    vesk::P<IKeyState> m_keyState;
    // The cached page and the floating picture converted once for the target's graphics context.
    wxGraphicsBitmap m_dragBackgroundConverted;
    wxGraphicsBitmap m_dragImageConverted;

    bool m_readOnly = false;
    bool m_inClick = false;
    // The context menu while it is shown: wx asks its entries' states then.
    wxMenu* m_shownContextMenu = nullptr;
    vesk::P<CDragController> m_dragController;
    vesk::P<CGraphicControls> m_handleContainer;
    vesk::P<COperationHistory> m_history;
    std::optional<CRectD> m_textGrowthArea;
    vesk::P<CGraphicElement> m_textGrowthSkip;
    // Texts the user resized: their size is his.
    std::vector<vesk::P<CGraphicElement>> m_ownSizedTexts;
    bool keepsOwnSize(const CGraphicElement& element) const;
    std::array<vesk::P<CGraphicHandleMoveResize>, 9> m_handles;
    vesk::P<CGraphicHandleRotate> m_rotateHandle;
    vesk::P<CCustomEventHub> m_contentChangedHub, m_historyChangedHub, m_selectionChangedHub, m_structureChangedHub,
        m_modifiedHub, m_elementInsertedHub, m_controlActivatedHub;
    vesk::P<CGraphicControl> m_hoveredControl;
    vesk::P<CGraphicControls> m_pageControls;
    CPointD m_contextPoint;
    std::vector<vesk::P<CGuideLine>> m_guideLines;
    std::vector<vesk::P<CGraphicElement>> m_selection;
    std::vector<vesk::P<CGraphicHandleAnimation>> m_animationHandles;
    std::vector<AssignMenuEntry> m_assignMenuEntries;
    int m_paintMode = 1;
    std::array<wxFileName, 2> m_folders;
    std::unique_ptr<wxBitmap> m_dragBackground;
    CRectD m_dragViewRect;
    std::unique_ptr<wxBitmap> m_dragImage;
    std::unique_ptr<wxTimer> m_autoScrollTimer;
    bool m_dragPictureValid = false;
    vesk::P<CGraphicContainer> m_dragDocument;
    CRectD m_boundingRect;
    bool m_boundingRectActive = false;
    IEditorListener* m_listener = nullptr;
    double m_autoScroll[4] = {0, 0, 0, 0};
    wxFont m_labelFont;
    wxColour m_labelColour{128, 128, 128};
    vesk::P<ICreateRichTextBufferFactory> m_textFactory;
    bool m_initialised = false;
};

}  // namespace graphics::components
