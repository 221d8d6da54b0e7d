// A cursor whose file-object queries go to the file object it stands on.
#pragma once

#include "vesk/FileSystem.h"

namespace vesk {

// Base for cursors that only need to supply currentObject and their own movement. The object is
// fetched again on each call and not kept here, so the answers follow the cursor as it moves. An
// error from currentObject passes straight to the caller, and its result is used without a null
// check, so an implementation has to raise rather than return null.
class CForwardingFileObjectCursor : public CObject, public virtual IFileObjectCursor {
public:
    bool isContainer() override { return currentObject()->isContainer(); }
    bool isFile() override { return currentObject()->isFile(); }
    bool isFolder() override { return currentObject()->isFolder(); }
    bool isBrowsable() override { return currentObject()->isBrowsable(); }
    bool isExpandable() override { return currentObject()->isExpandable(); }
    String getName() override { return currentObject()->getName(); }
    int64_t getSize() override { return currentObject()->getSize(); }
    int64_t getAccessTime() override { return currentObject()->getAccessTime(); }
    int64_t getModificationTime() override { return currentObject()->getModificationTime(); }
    int64_t getCreationTime() override { return currentObject()->getCreationTime(); }
    // Setters go the same way, so they change the object under the cursor and not the cursor
    // itself.
    void setCreationTime(int64_t time) override { currentObject()->setCreationTime(time); }
    int32_t getAttributes() override { return currentObject()->getAttributes(); }
    void setAttributes(int32_t attributes) override { currentObject()->setAttributes(attributes); }
    P<IURI> getURI() override { return currentObject()->getURI(); }
    P<IURI> getIconURI(bool open) override { return currentObject()->getIconURI(open); }
    String getTypeDescription() override { return currentObject()->getTypeDescription(); }

protected:
    // Raises CEndOfEnumError when the cursor stands on no object.
    virtual IFileObject* currentObject() = 0;
};

}  // namespace vesk
