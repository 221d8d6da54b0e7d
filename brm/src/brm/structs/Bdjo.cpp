/*
 * Converts the parts of a BDJO file between their binary form, objects and an XML dump. BDJO::read
 * and BDJO::write run through the same six parts in the same order, and the tables inside them
 * pass the work on to their entries. Tables with a 32-bit length are read through a body opened
 * with that length, and written to memory first because the length precedes the content. Enum
 * fields use -1 for undefined, which the writers refuse. Padding, fixed entry sizes and bit
 * positions must stay equal in a read and its write, or the fields after them shift.
 * createMenuBdjo fills such an object for a disc menu.
 */
#include "brm/structs/Bdjo.h"

#include <tinyxml.h>

#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

namespace {

// A text behind its 8-bit length; answers the bytes written.
int64_t putText(vesk::IOutStream* out, const vesk::String& text) {
    // The prefix is a single byte, hence the narrowing before anything is written. The result
    // includes that byte, so "00000" answers 6.
    uint8_t length = countToUInt8(uint32_t(text.length()));
    io::u8(out, length);
    io::chars(out, text, length);
    return 1 + length;
}

// Adds to count rather than setting it, so a caller can sum a run of texts and pad once behind the
// last. A text of five characters adds 6.
vesk::String getText(vesk::IInStream* in, int64_t& count) {
    uint8_t length = io::u8(in);
    count += 1 + length;
    return io::chars(in, length);
}

// A text behind its length, padded to an even count.
void putPaddedText(vesk::IOutStream* out, const vesk::String& text) {
    // The length byte takes part in the parity: "abc" makes 4 bytes and needs no filler, "ab"
    // makes 3 and gets one. An empty text takes 2 bytes in all.
    if (putText(out, text) % 2) io::u8(out, 0);
}

// Mirrors putPaddedText. The count starts at 0 here, so the filler depends on this text alone and
// not on the position in the stream.
vesk::String getPaddedText(vesk::IInStream* in) {
    int64_t count = 0;
    vesk::String text = getText(in, count);
    if (count % 2) io::skip(in, 1);
    return text;
}

// Shared by the counted tables. entrySize is the least number of bytes an entry can take, and the
// count is checked against it before the old entries are dropped and new ones created. An entry
// joins the list after its read has succeeded.
template <class T>
void readList(vesk::IInStream* in, CList<T>& list, uint32_t count, int64_t entrySize, const char* description) {
    io::checkCount(in, count, entrySize, description);
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        vesk::P<T> entry = vesk::create<T>();
        entry->read(in);
        list.append(entry);
    }
}

}  // namespace

// ---- TerminalInfoBDJ

void TerminalInfoBDJ::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    default_font_file_name = io::chars(body.get(), 5);
    // High four bits hold the configuration id, low four the flags. 0x1C gives id 1 with
    // menu_call_mask and Title_search_mask set and both mouse flags clear.
    uint8_t bits = io::u8(body.get());
    // Checked before it is stored, so a failed read does not leave an unknown id in the field.
    if (!isValid(Enum::HaviConfiguration, bits >> 4)) structError("TeminalInfoBDJ: unknown initial_HAVI_configuration_id");
    initial_HAVI_configuration_id = bits >> 4;
    menu_call_mask = (bits & 8) != 0;
    Title_search_mask = (bits & 4) != 0;
    mouse_supported = (bits & 2) != 0;
    mouse_interest = (bits & 1) != 0;
    io::skip(body.get(), 4);
    io::leave(body.get());
}

void TerminalInfoBDJ::write(vesk::IOutStream* out) {
    // Without this check the mask below would turn -1 into 15 and write it as if it were a real
    // id.
    if (initial_HAVI_configuration_id == -1) structError("TerminalInfoBDJ: initial_HAVI_configuration_id is undefined");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::chars(body.get(), default_font_file_name, 5);
    // Reverse of the split in read: id 2 with just menu_call_mask set gives 0x28.
    io::u8(body.get(), uint32_t(initial_HAVI_configuration_id & 15) << 4 | (menu_call_mask ? 8 : 0) |
                           (Title_search_mask ? 4 : 0) | (mouse_supported ? 2 : 0) | (mouse_interest ? 1 : 0));
    // Four zero bytes that read skips; they bring the body to 10 bytes.
    io::u32(body.get(), 0);
    io::body(out, body.get(), 32);
}

void TerminalInfoBDJ::toXml(TiXmlNode* parent) {
    CElement e("TerminalInfo");
    e.text("default_font_file_name", default_font_file_name);
    dump::symbolOnly(e, "initial_HAVI_configuration_id", initial_HAVI_configuration_id, Enum::HaviConfiguration);
    e.flag("menu_call_mask", menu_call_mask)
        .flag("Title_search_mask", Title_search_mask)
        .flag("mouse_supported", mouse_supported)
        .flag("mouse_interest", mouse_interest);
    e.appendTo(parent);
}

// ---- AppCacheInfo

void AppCacheInfoEntry::read(vesk::IInStream* in) {
    // An entry takes 1 + 5 + 3 + 3 = 12 bytes, the size AppCacheInfo::read passes to readList.
    // Change both together.
    int32_t type = io::u8(in);
    if (!isValid(Enum::AppCacheEntryType, type)) structError("unknown entry type");
    entry_type = type;
    ref_to_name = io::chars(in, 5);
    language_code = io::chars(in, 3);
    io::skip(in, 3);
}

void AppCacheInfoEntry::write(vesk::IOutStream* out) {
    if (entry_type == -1) structError("entry_type is undefined");
    // The entry is collected in memory and copied in one go, so an error on the way leaves no
    // partial entry in out.
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), uint32_t(entry_type));
    io::chars(body.get(), ref_to_name, 5);
    io::chars(body.get(), language_code, 3);
    io::zeros(body.get(), 3);
    io::copy(out, body.get());
}

void AppCacheInfoEntry::toXml(TiXmlNode* parent) {
    CElement e("AppCacheInfoEntry");
    dump::symbolOnly(e, "entry_type", entry_type, Enum::AppCacheEntryType);
    e.text("ref_to_name", ref_to_name).text("language_code", language_code);
    e.appendTo(parent);
}

void AppCacheInfo::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    uint8_t count = io::u8(body.get());
    io::skip(body.get(), 1);
    readList(body.get(), entries, count, 12, "AppCacheInfo: number_of_entries exceeds the data");
    io::leave(body.get());
}

void AppCacheInfo::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    // The count is one byte, followed by a filler byte that read skips.
    io::u8(body.get(), countToUInt8(entries.size()));
    io::u8(body.get(), 0);
    for (auto& entry : entries) entry->write(body.get());
    io::body(out, body.get(), 32);
}

void AppCacheInfo::toXml(TiXmlNode* parent) {
    CElement e("AppCacheInfo");
    for (auto& entry : entries) entry->toXml(e.get());
    e.appendTo(parent);
}

// ---- TableOfAccessiblePlayLists

void TableOfAccessiblePlayLists::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    // One word packs the count in its top 11 bits and the two flags in bits 20 and 19. 0x00700000
    // means 3 playlists with access_to_all_flag set and autostart_first_playlist_flag clear.
    uint32_t word = io::u32(body.get());
    access_to_all_flag = (word >> 20 & 1) != 0;
    autostart_first_playlist_flag = (word >> 19 & 1) != 0;
    uint32_t count = word >> 21;
    // 6 bytes per name: five characters and a filler.
    io::checkCount(body.get(), count, 6, "TableOfAccessiblePlayLists: number_of_PlayLists exceeds the data");
    playListNames.clear();
    for (uint32_t i = 0; i < count; ++i) {
        playListNames.push_back(io::chars(body.get(), 5));
        io::skip(body.get(), 1);
    }
    io::leave(body.get());
}

void TableOfAccessiblePlayLists::write(vesk::IOutStream* out) {
    // The count has 11 bits.
    if (playListNames.size() > 0x7FF) structError("TableOfAccessiblePlaylists holds more than 2047 entries");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    // The limit above keeps the shift within 32 bits: 2047 still fits, while 2048 << 21 would
    // leave a count of 0.
    io::u32(body.get(), uint32_t(playListNames.size()) << 21 | (access_to_all_flag ? 1u << 20 : 0) |
                            (autostart_first_playlist_flag ? 1u << 19 : 0));
    for (const vesk::String& name : playListNames) {
        // Names have no length of their own in the file, so a shorter or longer one cannot be
        // represented. The check comes before the body reaches out.
        if (name.length() != 5) structError("TableOfAccessiblePlaylists length of entry != 5");
        io::chars(body.get(), name, 5);
        io::u8(body.get(), 0);
    }
    io::body(out, body.get(), 32);
}

void TableOfAccessiblePlayLists::toXml(TiXmlNode* parent) {
    CElement e("TableOfAccessiblePlayLists");
    e.flag("access_to_all_flag", access_to_all_flag).flag("autostart_first_playlist_flag", autostart_first_playlist_flag);
    for (const vesk::String& name : playListNames) {
        CElement p("PlayList");
        p.text("name", name);
        p.appendTo(e.get());
    }
    e.appendTo(parent);
}

// ---- Application descriptor

void ApplicationDescriptorProfile::read(vesk::IInStream* in) {
    // Takes 2 + 1 + 1 + 1 + 1 = 6 bytes, the entry size the descriptor uses for its profile list.
    application_profile = io::u16(in);
    version_major = io::u8(in);
    version_minor = io::u8(in);
    version_micro = io::u8(in);
    io::skip(in, 1);
}

void ApplicationDescriptorProfile::write(vesk::IOutStream* out) {
    io::u16(out, application_profile);
    io::u8(out, version_major);
    io::u8(out, version_minor);
    io::u8(out, version_micro);
    io::u8(out, 0);
}

void ApplicationDescriptorProfile::toXml(TiXmlNode* parent) {
    CElement e("ApplicationDescriptorProfile");
    e.num("application_profile", application_profile)
        .num("version_major", version_major)
        .num("version_minor", version_minor)
        .num("version_micro", version_micro);
    e.appendTo(parent);
}

// A name answers its bytes through the descriptor, which pads after the whole list.
void ApplicationDescriptorName::read(vesk::IInStream* in) {
    application_language_code = io::chars(in, 3);
    int64_t count = 0;
    application_name = getText(in, count);
}

void ApplicationDescriptorName::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::chars(body.get(), application_language_code, 3);
    putText(body.get(), application_name);
    io::copy(out, body.get());
}

void ApplicationDescriptorName::toXml(TiXmlNode* parent) {
    CElement e("ApplicationDescriptorName");
    e.text("application_language_code", application_language_code).text("application_name", application_name);
    e.appendTo(parent);
}

void ApplicationDescriptor::read(vesk::IInStream* in) {
    // The tag and a filler byte stand before the length and are not part of the body it covers.
    descriptor_tag = io::u8(in);
    io::skip(in, 1);
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    vesk::IInStream* b = body.get();
    io::skip(b, 4);
    // The count sits in the top 4 of 16 bits, so 0x3000 means 3 profiles; the low 12 bits are
    // ignored.
    uint32_t profileCount = io::u16(b) >> 12;
    readList(b, profiles, profileCount, 6, "ApplicationDescriptor: number of profiles exceeds the data");
    application_priority = io::u8(b);
    // Binding is in the top two bits and visibility in the next two: 0xD0 gives binding 3 and
    // visibility 1. The low four bits are ignored.
    uint8_t bits = io::u8(b);
    if (!isValid(Enum::ApplicationBinding, bits >> 6)) structError("ApplicationDescriptor: unknown application_binding");
    application_binding = bits >> 6;
    visibility = bits >> 4 & 3;
    // Measures the name list including its 2-byte count. One name of five characters takes 3 + 1 +
    // 5 = 9 bytes, 11 with the count, so one filler byte follows.
    int64_t start = b->getPosition();
    uint16_t nameCount = io::u16(b);
    // 4 is the smallest name: three characters of language code and the length byte of an empty
    // text.
    readList(b, names, nameCount, 4, "ApplicationDescriptor: number of names exceeds the data");
    if ((b->getPosition() - start) % 2) io::skip(b, 1);
    application_icon_locator = getPaddedText(b);
    application_icon_flags = io::u16(b);
    base_directory = getPaddedText(b);
    classpath_extension = getPaddedText(b);
    initial_class_name = getPaddedText(b);
    uint8_t parameterCount = io::u8(b);
    // Starts at 1 for the parameter count byte, which shares the padding with the texts. With no
    // parameters the count stays 1 and a filler byte follows; one text of three characters gives 5
    // and also needs one.
    int64_t count = 1;
    // Even an empty parameter takes its length byte, hence 1 as the least size.
    io::checkCount(b, parameterCount, 1, "ApplicationDescriptor: number of parameters exceeds the data");
    parameters.clear();
    for (uint8_t i = 0; i < parameterCount; ++i) parameters.push_back(getText(b, count));
    if (count % 2) io::skip(b, 1);
    io::leave(b);
}

void ApplicationDescriptor::write(vesk::IOutStream* out) {
    if (application_binding == -1) structError("ApplicationDescriptor: application_binding is undefined");
    // The count has 4 bits.
    if (profiles.size() > 15) structError("ApplicationDescriptor holds more than 15 profiles");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    // b and body are the same stream: b takes the writes, body answers the size from which the
    // padding is worked out.
    vesk::IOutStream* b = body.get();
    io::u32(b, 0);
    // With at most 15 profiles the shifted count stays within 16 bits: 3 gives 0x3000 and 15 gives
    // 0xF000.
    io::u16(b, profiles.size() << 12);
    for (auto& profile : profiles) profile->write(b);
    io::u8(b, application_priority);
    io::u8(b, uint32_t(application_binding & 3) << 6 | uint32_t(visibility & 3) << 4);
    // The size serves as the position here, as the stream is built from empty by appending. It is
    // taken before the count, as in read.
    int64_t start = body->getSize();
    io::u16(b, countToUInt16(names.size()));
    for (auto& name : names) name->write(b);
    if ((body->getSize() - start) % 2) io::u8(b, 0);
    putPaddedText(b, application_icon_locator);
    io::u16(b, application_icon_flags);
    putPaddedText(b, base_directory);
    putPaddedText(b, classpath_extension);
    putPaddedText(b, initial_class_name);
    io::u8(b, countToUInt8(uint32_t(parameters.size())));
    // Same start value as in read, for the count byte just written.
    int64_t count = 1;
    for (const vesk::String& parameter : parameters) count += putText(b, parameter);
    if (count % 2) io::u8(b, 0);
    // Written once the body is complete, so an error in a profile, name or text leaves out
    // untouched.
    io::u8(out, descriptor_tag);
    io::u8(out, 0);
    io::body(out, body.get(), 32);
}

void ApplicationDescriptor::toXml(TiXmlNode* parent) {
    CElement e("ApplicationDescriptor");
    e.num("descriptor_tag", descriptor_tag);
    // Profiles, names and parameters get a wrapper element, placed where the list stands in the
    // binary form, so a dump can be compared with the file field by field.
    CElement profileList("Profiles");
    for (auto& profile : profiles) profile->toXml(profileList.get());
    profileList.appendTo(e.get());
    e.num("application_priority", application_priority);
    dump::symbolOnly(e, "application_binding", application_binding, Enum::ApplicationBinding);
    e.num("visibility", visibility);
    CElement nameList("Names");
    for (auto& name : names) name->toXml(nameList.get());
    nameList.appendTo(e.get());
    e.text("application_icon_locator", application_icon_locator)
        .num("application_icon_flags", application_icon_flags)
        .text("base_directory", base_directory)
        .text("classpath_extension", classpath_extension)
        .text("initial_class_name", initial_class_name);
    CElement parameterList("parameters");
    for (const vesk::String& parameter : parameters) {
        CElement p("param");
        p.text("value", parameter);
        p.appendTo(parameterList.get());
    }
    parameterList.appendTo(e.get());
    e.appendTo(parent);
}

// ---- Application management table

void ApplicationManagementTableEntry::read(vesk::IInStream* in) {
    int32_t code = io::u8(in);
    if (!isValid(Enum::ApplicationControlCode, code))
        structError("ApplicationManagementTableEntry: unknown application_control_code");
    // The type is in the high four bits, so 0x10 gives type 1. Both codes are checked before
    // either is stored.
    int32_t type = io::u8(in) >> 4;
    if (!isValid(Enum::BdjApplicationType, type)) structError("ApplicationManagementTableEntry: unknown application_type");
    application_control_code = code;
    application_type = type;
    xlet_organization_id = io::u32(in);
    application_id = io::u16(in);
    // A fresh descriptor replaces the old one, so no fields from an earlier read remain. A pointer
    // taken before still refers to the old object.
    m_descriptor = vesk::create<ApplicationDescriptor>();
    m_descriptor->read(in);
}

void ApplicationManagementTableEntry::write(vesk::IOutStream* out) {
    if (application_control_code == -1)
        structError("ApplicationManagementTableEntry: application_control_code is undefined");
    if (application_type == -1) structError("ApplicationManagementTableEntry: application_type is undefined");
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), uint32_t(application_control_code));
    // Puts the type back in the high four bits and leaves the low four 0.
    io::u8(body.get(), uint32_t(application_type & 15) << 4);
    io::u32(body.get(), xlet_organization_id);
    io::u16(body.get(), application_id);
    // The descriptor is written into the same buffer, so an undefined application_binding stops
    // the entry before its first byte reaches out. It must not be null.
    m_descriptor->write(body.get());
    io::copy(out, body.get());
}

void ApplicationManagementTableEntry::toXml(TiXmlNode* parent) {
    CElement e("ApplicationManagementTableEntry");
    dump::symbolOnly(e, "application_control_code", application_control_code, Enum::ApplicationControlCode);
    dump::symbolOnly(e, "application_type", application_type, Enum::BdjApplicationType);
    e.num("xlet_organization_id", xlet_organization_id).num("application_id", application_id);
    m_descriptor->toXml(e.get());
    e.appendTo(parent);
}

void ApplicationManagementTable::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    uint8_t count = io::u8(body.get());
    io::skip(body.get(), 1);
    // 14 is the least an entry can take: 8 bytes of its own fields, then the descriptor's tag,
    // filler and 32-bit length. Real entries are longer, as the descriptor's body follows.
    readList(body.get(), entries, count, 14, "ApplicationManagementTable: number_of_applications exceeds the data");
    io::leave(body.get());
}

void ApplicationManagementTable::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u8(body.get(), countToUInt8(entries.size()));
    io::u8(body.get(), 0);
    for (auto& entry : entries) entry->write(body.get());
    io::body(out, body.get(), 32);
}

void ApplicationManagementTable::toXml(TiXmlNode* parent) {
    CElement e("ApplicationManagementTable");
    for (auto& entry : entries) entry->toXml(e.get());
    e.appendTo(parent);
}

// ---- Keys, files

void KeyInterestTable::read(vesk::IInStream* in) { keyMask = io::u32(in); }

void KeyInterestTable::write(vesk::IOutStream* out) { io::u32(out, keyMask); }

// The names go from the highest bit down: keys[i] belongs to bit 31 - i. A mask of 0xC0000000
// lists VK_PLAY and VK_STOP. Bits 20 to 0 have no name here and do not show in the dump, though
// read and write keep them.
void KeyInterestTable::toXml(TiXmlNode* parent) {
    static const char* keys[] = {"VK_PLAY",
                                 "VK_STOP",
                                 "VK_FAST_FWD",
                                 "VK_REWIND",
                                 "VK_TRACK_NEXT",
                                 "VK_TRACK_PREV",
                                 "VK_PAUSE",
                                 "VK_STILL_OFF",
                                 "VK_SECONDARY_AUDIO_ENABLE_DISABLE",
                                 "VK_SECONDARY_VIDEO_ENABLE_DISABLE",
                                 "VK_PG_TESTST_ENABLE_DISABLE"};
    CElement e("KeyInterestTable");
    // The bound must equal the number of names above.
    for (int i = 0; i < 11; ++i)
        if (keyMask >> (31 - i) & 1) {
            CElement key("key");
            key.text("value", keys[i]);
            key.appendTo(e.get());
        }
    e.appendTo(parent);
}

void FileAccessInfo::read(vesk::IInStream* in) {
    // The length covers the path characters but neither itself nor the filler. As it takes two
    // bytes, its parity alone decides on the filler.
    uint16_t length = io::u16(in);
    directory_paths = io::chars(in, length);
    if (length % 2) io::skip(in, 1);
}

void FileAccessInfo::write(vesk::IOutStream* out) {
    // Narrowed before the buffer is filled, so the length written and the characters written
    // agree. "." gives 2 + 1 bytes and a filler, 4 in all.
    uint16_t length = int32ToUInt16(directory_paths.length());
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    io::u16(body.get(), length);
    io::chars(body.get(), directory_paths, length);
    if (length % 2) io::u8(body.get(), 0);
    io::copy(out, body.get());
}

void FileAccessInfo::toXml(TiXmlNode* parent) {
    CElement e("FileAccessInfo");
    e.text("directory_paths", directory_paths);
    e.appendTo(parent);
}

// ---- The file

void BDJO::read(vesk::IInStream* in) {
    // The type and the version are compared as text, and another version is refused rather than
    // read with this layout.
    if (io::chars(in, 4) != "BDJO") structError("BDJO: unknown type_indicator");
    if (io::chars(in, 4) != "0200") structError("BDJO: unknown version_number");
    // Passes over the six addresses and 16 more bytes, which ends the 48-byte header. The
    // addresses are not used, so the parts must follow one another directly in the order below.
    io::skip(in, 6 * 4 + 16);
    m_terminalInfo = vesk::create<TerminalInfoBDJ>();
    m_terminalInfo->read(in);
    m_appCache = vesk::create<AppCacheInfo>();
    m_appCache->read(in);
    m_playLists = vesk::create<TableOfAccessiblePlayLists>();
    m_playLists->read(in);
    m_applications = vesk::create<ApplicationManagementTable>();
    m_applications->read(in);
    m_keys = vesk::create<KeyInterestTable>();
    m_keys->read(in);
    m_files = vesk::create<FileAccessInfo>();
    m_files->read(in);
}

void BDJO::write(vesk::IOutStream* out) {
    // This order sets both the addresses and the sequence of the parts, and it must match read.
    // None of the six may be null.
    IBlurayStruct* children[6] = {m_terminalInfo.get(), m_appCache.get(), m_playLists.get(),
                                  m_applications.get(), m_keys.get(),     m_files.get()};
    vesk::P<vesk::CMemoryIOStream> parts[6];
    uint32_t addresses[6];
    // The first part starts behind the header: 4 + 4 characters, 6 * 4 bytes of addresses and 16
    // zeros make 48.
    int64_t address = 48;
    for (int i = 0; i < 6; ++i) {
        parts[i] = io::memory();
        children[i]->write(parts[i].get());
        // Taken before this part's size is added, so it is the part's own start. TerminalInfo
        // takes 4 + 10 = 14 bytes, which puts the second part at 62.
        addresses[i] = toUInt32(address);
        address += parts[i]->getSize();
    }
    // From here on the parts are complete in memory, so an undefined or oversized field has
    // already failed without a byte in out.
    io::chars(out, type_indicator, 4);
    io::chars(out, version_number, 4);
    for (uint32_t a : addresses) io::u32(out, a);
    io::zeros(out, 16);
    for (auto& part : parts) io::copy(out, part.get());
}

void BDJO::toXml(TiXmlNode* parent) {
    // The addresses are left out of the dump, since write works them out from the sizes of the
    // parts.
    CElement e("BDJO");
    m_terminalInfo->toXml(e.get());
    m_appCache->toXml(e.get());
    m_playLists->toXml(e.get());
    m_applications->toXml(e.get());
    m_keys->toXml(e.get());
    m_files->toXml(e.get());
    e.appendTo(parent);
}

// Fills the fields a menu needs, among them the enum fields that would fail in write if left at
// -1. The object can be changed further before it is written.
vesk::P<BDJO> createMenuBdjo(int32_t displayHeight, const vesk::String& initialClassName) {
    vesk::P<BDJO> bdjo = vesk::create<BDJO>();
    // Exactly 1080 selects id 1; other heights, such as 720 or 576, get 2.
    bdjo->getTerminalInfo()->initial_HAVI_configuration_id = displayHeight == 1080 ? 1 : 2;
    vesk::P<AppCacheInfoEntry> jar = vesk::create<AppCacheInfoEntry>();
    jar->entry_type = 1;
    // Both texts fill their fixed fields exactly, five characters here and three for the language
    // code. The name is the same "00000" as the base directory below.
    jar->ref_to_name = "00000";
    jar->language_code = "*.*";
    bdjo->getAppCacheInfo()->entries.append(jar);
    // The flag stands in place of a list of names, so no playlist is added here.
    bdjo->getTableOfAccessiblePlayLists()->access_to_all_flag = true;
    vesk::P<ApplicationManagementTableEntry> entry = vesk::create<ApplicationManagementTableEntry>();
    entry->application_control_code = 1;
    entry->application_type = 1;
    entry->xlet_organization_id = 0x7FFF0001;
    entry->application_id = 0x4000;
    // The new entry already holds a descriptor, which is filled in place.
    vesk::P<ApplicationDescriptor> descriptor = entry->getDescriptor();
    // Row i belongs to profileIds[i], giving profile 1 with 1.0.0, profile 1 with 1.1.0 and
    // profile 2 with 1.0.0. The arrays and the loop bound must grow together, up to the 15
    // profiles write accepts.
    const uint8_t versions[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 0}};
    const uint16_t profileIds[3] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        vesk::P<ApplicationDescriptorProfile> profile = vesk::create<ApplicationDescriptorProfile>();
        profile->application_profile = profileIds[i];
        profile->version_major = versions[i][0];
        profile->version_minor = versions[i][1];
        profile->version_micro = versions[i][2];
        descriptor->profiles.append(profile);
    }
    descriptor->application_priority = 1;
    // Together with the visibility below this is written as the byte 0xD0.
    descriptor->application_binding = 3;
    descriptor->visibility = 1;
    descriptor->base_directory = "00000";
    // Written with an 8-bit length, so the class name has to fit in 255 characters.
    descriptor->initial_class_name = initialClassName;
    bdjo->getApplicationManagementTable()->entries.append(entry);
    bdjo->getFileAccessInfo()->directory_paths = ".";
    return bdjo;
}

}  // namespace brm::structs
