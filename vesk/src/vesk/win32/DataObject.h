// Clipboard and drag-and-drop data: the foundation's multi-format data as a wx data object, whose GTK
// selections other programs read, and the selections other programs offer read back into foundation data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/dataobj.h>

#include "vesk/Enum.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Data in several named formats under one content type.
class IMultiFormatData : public virtual IBase {
public:
    virtual String getContentType() = 0;
    virtual bool hasFormat(const String& format) = 0;
    // The format names in the order they were added.
    virtual P<IConstEnum> getFormats() = 0;
    // Null when there is none.
    virtual P<IBase> getData(const String& format) = 0;
};

}  // namespace vesk

namespace vesk::win32 {

// The selection targets of the formats with a meaning outside the program.
extern const char kUriListTarget[];    // "text/uri-list": file lists (lines end in "\r\n")
extern const char kMozUrlTarget[];     // "text/x-moz-url": one address in UTF-16
extern const char kObjectPtrPrefix[];  // "vesk.objectPtr:"

// The object-pointer target of a content type and format, both percent-escaped.
std::string objectPtrTarget(const String& contentType, const String& format);

// Presents foundation data to the clipboard and to drag and drop. The object-pointer targets carry our
// process id and a random token that names the object in a process-wide table while this object lives.
class CMultiFormatDataToDataObject : public wxDataObject {
public:
    // Raises CCastError when a "string" of "uri" data holds no string or a "stringEnum" of
    // "multipleURIs" data holds no enumeration.
    explicit CMultiFormatDataToDataObject(const P<IMultiFormatData>& source);
    ~CMultiFormatDataToDataObject() override;

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    bool SetData(const wxDataFormat&, size_t, const void*) override { return false; }

    // The targets in the order they are offered.
    std::vector<std::string> getTargets() const;
    // The bytes of a target; false when this object does not offer it.
    bool render(const std::string& target, std::string& out) const;

private:
    struct FormatAssoc {
        String contentType;
        String format;
        std::string target;
        bool objectPointer;
        uint64_t token;
    };
    void add(const String& contentType, const String& format, const std::string& target, bool objectPointer);
    const FormatAssoc* find(const std::string& target) const;

    std::vector<FormatAssoc> m_assocs;
    P<IMultiFormatData> m_source;
};

// What another program (or this one) offers: its targets in order and the bytes of each.
class IDataOffer {
public:
    virtual ~IDataOffer() = default;
    virtual std::vector<std::string> getTargets() = 0;
    // At most limit bytes; false when the target cannot be had or is longer.
    virtual bool getData(const std::string& target, size_t limit, std::string& out) = 0;
};

// The clipboard's current offer (GTK's CLIPBOARD selection, or PRIMARY). Waits for the owner, pumping the
// GUI thread's loop; call it there.
class CClipboardOffer : public IDataOffer {
public:
    explicit CClipboardOffer(bool primary = false) : m_primary(primary) {}
    std::vector<std::string> getTargets() override;
    bool getData(const std::string& target, size_t limit, std::string& out) override;

private:
    bool m_primary;
};

// The offer of a wx data object (a drop in the program itself).
class CWxDataObjectOffer : public IDataOffer {
public:
    explicit CWxDataObjectOffer(const wxDataObject& data) : m_data(data) {}
    std::vector<std::string> getTargets() override;
    bool getData(const std::string& target, size_t limit, std::string& out) override;

private:
    const wxDataObject& m_data;
};

// Reads an offer into foundation data, walking its targets in order.
class CDataObjectToMultiFormatData : public CObject, public virtual IMultiFormatData {
public:
    // The most that is read of another program's target.
    static constexpr size_t kMaxPayload = 16u << 20;

    explicit CDataObjectToMultiFormatData(IDataOffer& offer);

    String getContentType() override { return m_contentType; }
    bool hasFormat(const String& format) override;
    P<IConstEnum> getFormats() override;
    P<IBase> getData(const String& format) override;

private:
    void read(const std::string& target, const std::string& bytes);
    void add(const String& contentType, const String& format, const P<IBase>& object);

    String m_contentType;
    std::vector<std::pair<String, P<IBase>>> m_entries;
};

}  // namespace vesk::win32
