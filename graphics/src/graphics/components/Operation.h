// Undoable edits: operations that do and undo themselves, composites of them, and the bounded history
// that gives undo and redo.
#pragma once

#include <wx/string.h>

#include <vector>

#include "graphics/GraphicElement.h"
#include "vesk/Object.h"

namespace graphics::components {

class CGuideLine;

// The editor as controllers and operations see it; holders keep plain pointers.
class IEditor {
public:
    virtual ~IEditor() = default;
    virtual int getGuideLineCount() = 0;
    virtual void addGuideLine(const vesk::P<CGuideLine>& line) = 0;
    // Nothing, not even a repaint, when the line is absent.
    virtual void removeGuideLine(CGuideLine* line) = 0;
    virtual void setSelection(const std::vector<vesk::P<CGraphicElement>>& selection, bool updateHandles) = 0;
    virtual std::vector<vesk::P<CGraphicElement>> getSelection() = 0;
};

class COperation : public vesk::CObject {
public:
    // Kinds that listeners read to tell what an operation does to the element list.
    enum { kOther = 0, kStack = 1, kNewElement = 2, kDeleteElement = 3, kFrontBack = 4, kConvertToTextCircle = 5 };

    explicit COperation(const wxString& name) : m_name(name) {}

    // Runs for the first time and for every redo.
    virtual bool execute() = 0;
    virtual void undo() = 0;
    virtual int getType() const { return kOther; }
    // True takes the place of the previous entry.
    virtual bool mergesWith(COperation* previous) { return false; }

    wxString getName() const { return m_name; }

private:
    const wxString m_name;
};

class COperationStack : public COperation {
public:
    explicit COperationStack(const wxString& name) : COperation(name) {}

    void add(const vesk::P<COperation>& operation) { m_operations.push_back(operation); }
    int getOperationCount() const { return int(m_operations.size()); }
    vesk::P<COperation> getOperation(int i) const { return m_operations.at(size_t(i)); }

    // A failing child rolls back those before it.
    bool execute() override;
    void undo() override;
    int getType() const override { return kStack; }

private:
    std::vector<vesk::P<COperation>> m_operations;
};

class COperationEditor : public COperation {
public:
    explicit COperationEditor(const wxString& name) : COperation(name) {}
    void setEditor(IEditor* editor) { m_editor = editor; }
    IEditor* getEditor() const { return m_editor; }

protected:
    IEditor* m_editor = nullptr;
};

class COperationHistory : public vesk::CObject {
public:
    // Executes and records; false (history unchanged) when the operation fails.
    bool add(COperation* operation);
    void undo();
    bool redo();
    bool canUndo() const { return m_index >= 0; }
    bool canRedo() const { return m_index < int(m_operations.size()) - 1; }
    vesk::P<COperation> getUndoOperation() const;
    vesk::P<COperation> getRedoOperation() const;
    // Drops every entry without undoing any.
    void clear();
    void setLimit(int limit) { m_limit = limit; }
    int getLimit() const { return m_limit; }
    int getCount() const { return int(m_operations.size()); }
    int getIndex() const { return m_index; }

private:
    std::vector<vesk::P<COperation>> m_operations;
    int m_index = -1;
    int m_limit = 10;
};

vesk::P<COperationHistory> createOperationHistory();

}  // namespace graphics::components
