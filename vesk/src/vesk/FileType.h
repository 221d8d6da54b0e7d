// File types: what kind of file an extension or a URI names.
#pragma once

#include "vesk/Enum.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/URI.h"

namespace vesk {

class IFileType : public virtual IBase {
public:
    // Null when the type has no icon.
    virtual P<IURI> getIconURI() = 0;
    virtual String getDescription() = 0;
    // IString elements, each with its leading ".".
    virtual P<IEnum> getExtensions() = 0;
    // Empty when unknown.
    virtual String getApplicationName() = 0;
    // Null when unknown.
    virtual P<IURI> getApplicationURI() = 0;
};

class IFileTypeVisitor : public virtual IBase {
public:
    // Returns true to go on.
    virtual bool visitFileType(const P<IFileType>& type, void* context) = 0;
};

class IFileTypesManager : public virtual IBase {
public:
    // True when it ran to the end, false when the visitor stopped it; a null visitor only builds the list.
    virtual bool enumerateFileTypes(IFileTypeVisitor* visitor, void* context) = 0;
    // extension with its "."; null when the system knows no such type.
    virtual P<IFileType> getFileTypeForExtension(const String& extension) = 0;
    virtual P<IFileType> getFileTypeForURI(const IURI& uri) = 0;
};

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IFileTypesManager)
