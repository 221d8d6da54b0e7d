/*
 * Reads, writes and dumps two files of the disc: the index, with its first playback, top menu and
 * title entries, and the movie objects with their navigation commands. Each outer structure hands
 * the stream to its parts in the order of the stored fields, so the order of calls is the file
 * layout. Reading turns several unknown codes into -1, and writing then refuses an entry whose
 * needed code is still -1. Sizes and start addresses are worked out by writing parts into memory
 * streams first.
 */
#include "brm/structs/Index.h"

#include <tinyxml.h>

#include "brm/structs/Enums.h"

namespace brm::structs {

using dump::CElement;

// ---- ExtensionData, AppInfoBDMV

void ExtensionData::read(vesk::IInStream* in) {
    // The content is passed over by its length and not kept, so a dump shows an empty element.
    uint32_t length = io::u32(in);
    io::skip(in, length);
}

// A length of zero is a complete block that read accepts, as it then skips nothing.
void ExtensionData::write(vesk::IOutStream* out) { io::u32(out, 0); }

void ExtensionData::toXml(TiXmlNode* parent) { CElement("ExtensionData").appendTo(parent); }

// 38 bytes are the 4-byte length and the 34 bytes after it, the same size that write produces. The
// stored length is not consulted.
void AppInfoBDMV::read(vesk::IInStream* in) { io::skip(in, 38); }

void AppInfoBDMV::write(vesk::IOutStream* out) {
    io::u32(out, 34);
    io::zeros(out, 34);
}

void AppInfoBDMV::toXml(TiXmlNode* parent) { CElement("AppInfoBDMV").appendTo(parent); }

// ---- The 12-byte entries

namespace {

// The type is in the top two bits: 0x80000000 gives 2, while 0 and 3 have no meaning here and
// become -1.
int32_t objectTypeOf(uint32_t word) {
    int32_t type = int32_t(word >> 30);
    return type == 1 || type == 2 ? type : -1;
}

// Fills the 8 bytes after the entry's first word as 2 + 2 + 4. The playback type goes into the top
// two bits of its 16-bit word.
void writeMovieObjectRef(vesk::IOutStream* out, int32_t playbackType, uint16_t ref) {
    io::u16(out, uint32_t(playbackType & 3) << 14);
    io::u16(out, ref);
    io::u32(out, 0);
}

// Also 8 bytes, as 2 + 5 + 1, so entries of both types have the same length and titles can be
// counted in units of 12.
void writeBdjoRef(vesk::IOutStream* out, int32_t playbackType, const vesk::String& name) {
    io::u16(out, uint32_t(playbackType & 3) << 14);
    io::chars(out, name, 5);
    io::u8(out, 0);
}

// Reads the 8 bytes after the entry's first word.
void readRef(vesk::IInStream* in, int32_t objectType, int32_t& hdmvType, uint16_t& mobj, int32_t& bdjType,
             vesk::String& name) {
    // Only the outputs of the matching branch are set. The caller's other fields keep what they
    // held before, so the object type decides which of them mean anything.
    if (objectType == 1) {
        int32_t type = io::u16(in) >> 14;
        // Codes 0 and 1 belong to this object type and 2 and 3 to the other one; a code from the
        // wrong pair becomes -1.
        hdmvType = type == 0 || type == 1 ? type : -1;
        mobj = io::u16(in);
        io::skip(in, 4);
    } else if (objectType == 2) {
        int32_t type = io::u16(in) >> 14;
        bdjType = type == 2 || type == 3 ? type : -1;
        name = io::chars(in, 5);
        io::skip(in, 1);
    } else {
        // The bytes of an unknown type are still consumed, so that the next entry starts at its
        // proper place.
        io::skip(in, 8);
    }
}

}  // namespace

// An entry with unknown codes is read without an error and keeps -1; it is write that refuses it.
void FirstPlayback::read(vesk::IInStream* in) {
    FirstPlayback_object_type = objectTypeOf(io::u32(in));
    readRef(in, FirstPlayback_object_type, HDMV_Title_playback_type, FirstPlayback_mobj_id_ref,
            BDJ_Title_playback_type, FirstPlayback_bdjo_file_name);
}

void FirstPlayback::write(vesk::IOutStream* out) {
    int32_t type = FirstPlayback_object_type;
    if (type == -1) structError("FirstPlayback::write undefined object_Type");
    // The playback type is masked to two bits when written, so a -1 let through here would be
    // stored as 3. Just the type that goes with the object type is tested; the other may be
    // undefined.
    if ((type == 1 && HDMV_Title_playback_type == -1) || (type == 2 && BDJ_Title_playback_type == -1))
        structError("FirstPlayback::write undefined title_playback_type");
    if (type != 1 && type != 2) structError("FirstPlayback: object_type was not defined");
    if (type == 2 && FirstPlayback_bdjo_file_name.isEmpty())
        structError("FirstPlayback::write bdjo_file_name length is zero");
    // The tests come before the first output, so a refused entry adds no bytes to the stream.
    io::u32(out, uint32_t(type) << 30);
    if (type == 1) writeMovieObjectRef(out, HDMV_Title_playback_type, FirstPlayback_mobj_id_ref);
    else writeBdjoRef(out, BDJ_Title_playback_type, FirstPlayback_bdjo_file_name);
}

void FirstPlayback::toXml(TiXmlNode* parent) {
    CElement e("FirstPlayback");
    dump::symbolOnly(e, "FirstPlayback_object_type", FirstPlayback_object_type, Enum::TitleObjectType);
    // For an undefined object type the data element is still added, without fields.
    CElement data("data");
    if (FirstPlayback_object_type == 1) {
        dump::symbolOnly(data, "HDMV_Title_playback_type", HDMV_Title_playback_type, Enum::HdmvTitlePlaybackType);
        data.num("FirstPlayback_mobj_id_ref", FirstPlayback_mobj_id_ref);
    } else if (FirstPlayback_object_type == 2) {
        dump::symbolOnly(data, "BD-J_Title_playback_type", BDJ_Title_playback_type, Enum::BdjTitlePlaybackType);
        data.text("FirstPlayback_bdjo_file_name", FirstPlayback_bdjo_file_name);
    }
    data.appendTo(e.get());
    e.appendTo(parent);
}

void TopMenu::read(vesk::IInStream* in) {
    TopMenu_object_type = objectTypeOf(io::u32(in));
    // The top menu has no fields for the playback type, so it is read into locals and dropped.
    // After reading and writing again the entry carries the fixed type, whatever was stored
    // before.
    int32_t hdmv = -1, bdj = -1;
    readRef(in, TopMenu_object_type, hdmv, TopMenu_mobj_id_ref, bdj, TopMenu_bdjo_file_name);
}

void TopMenu::write(vesk::IOutStream* out) {
    int32_t type = TopMenu_object_type;
    if (type == -1) structError("TopMenu::write undefined object_Type");
    if (type != 1 && type != 2) structError("TopMenu: object_type was not defined");
    if (type == 2 && TopMenu_bdjo_file_name.isEmpty()) structError("TopMenu::write bdjo_file_name length is zero");
    io::u32(out, uint32_t(type) << 30);
    // The top menu is always interactive.
    if (type == 1) writeMovieObjectRef(out, 1, TopMenu_mobj_id_ref);
    else writeBdjoRef(out, 3, TopMenu_bdjo_file_name);
}

void TopMenu::toXml(TiXmlNode* parent) {
    CElement e("TopMenu");
    dump::symbolOnly(e, "TopMenu_object_type", TopMenu_object_type, Enum::TitleObjectType);
    CElement data("data");
    if (TopMenu_object_type == 1) data.num("TopMenu_mobj_id_ref", TopMenu_mobj_id_ref);
    else if (TopMenu_object_type == 2) data.text("TopMenu_bdjo_file_name", TopMenu_bdjo_file_name);
    data.appendTo(e.get());
    e.appendTo(parent);
}

void Title::read(vesk::IInStream* in) {
    uint32_t word = io::u32(in);
    Title_object_type = objectTypeOf(word);
    // The two bits below the object type: 0x60000000 gives object type 1 and access type 2. Code 1
    // is not defined and becomes -1.
    int32_t access = int32_t(word >> 28) & 3;
    Title_access_type = access == 1 ? -1 : access;
    readRef(in, Title_object_type, HDMV_Title_playback_type, Title_mobj_id_ref, BDJ_Title_playback_type,
            Title_bdjo_file_name);
}

void Title::write(vesk::IOutStream* out) {
    int32_t type = Title_object_type;
    if (type == -1) structError("Title::write undefined object_Type");
    // Titles need this further test because they alone store an access type; masked to two bits,
    // -1 would be written as 3, a defined code.
    if (Title_access_type == -1) structError("Title::write undefined access_type");
    if ((type == 1 && HDMV_Title_playback_type == -1) || (type == 2 && BDJ_Title_playback_type == -1))
        structError("Title::write undefined title_playback_type");
    if (type == 2 && Title_bdjo_file_name.isEmpty()) structError("Title::write bdjo_file_name length is zero");
    if (type != 1 && type != 2) structError("Title: object_type was not defined");
    io::u32(out, uint32_t(type) << 30 | uint32_t(Title_access_type & 3) << 28);
    if (type == 1) writeMovieObjectRef(out, HDMV_Title_playback_type, Title_mobj_id_ref);
    else writeBdjoRef(out, BDJ_Title_playback_type, Title_bdjo_file_name);
}

void Title::toXml(TiXmlNode* parent) {
    CElement e("Title");
    dump::enumeration(e, "Title_object_type", Title_object_type, Enum::TitleObjectType);
    e.num("Title_access_type", Title_access_type);
    // Added by hand because this name has a capital T, whereas dump::enumeration would append A to
    // the field name and give Title_access_typeA.
    e.text("Title_access_TypeA", symbol(Enum::TitleAccessType, Title_access_type));
    CElement data("data");
    if (Title_object_type == 1) {
        dump::enumeration(data, "HDMV_Title_playback_type", HDMV_Title_playback_type, Enum::HdmvTitlePlaybackType);
        data.num("Title_mobj_id_ref", Title_mobj_id_ref);
    } else if (Title_object_type == 2) {
        dump::enumeration(data, "BD-J_Title_playback_type", BDJ_Title_playback_type, Enum::BdjTitlePlaybackType);
        data.text("Title_bdjo_file_name", Title_bdjo_file_name);
    }
    data.appendTo(e.get());
    e.appendTo(parent);
}

// ---- Indexes, IndexBdmv

void Indexes::read(vesk::IInStream* in) {
    // The argument reads the 32-bit length first, and enter then supplies the stream for the body.
    // The fields below are read from body, not from in, until leave is called.
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    m_firstPlayback = vesk::create<FirstPlayback>();
    m_firstPlayback->read(body.get());
    m_topMenu = vesk::create<TopMenu>();
    m_topMenu->read(body.get());
    uint16_t count = io::u16(body.get());
    // A title takes 12 bytes, the first word and the 8 bytes of the reference plus nothing
    // variable, so the count can be tested before any title is created.
    io::checkCount(body.get(), count, 12, "Indexes: number_of_Titles exceeds the data");
    m_titles.clear();
    for (uint16_t i = 0; i < count; ++i) {
        vesk::P<Title> title = vesk::create<Title>();
        title->read(body.get());
        m_titles.append(title);
    }
    io::leave(body.get());
}

void Indexes::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    // Both entries are written without a test for their presence, so they must have been created,
    // as read does. An undefined code in either makes the whole write fail.
    m_firstPlayback->write(body.get());
    m_topMenu->write(body.get());
    io::u16(body.get(), countToUInt16(m_titles.size()));
    for (auto& title : m_titles) title->write(body.get());
    io::body(out, body.get(), 32);
}

void Indexes::toXml(TiXmlNode* parent) {
    CElement e("Indexes");
    m_firstPlayback->toXml(e.get());
    m_topMenu->toXml(e.get());
    CElement titles("titles");
    for (uint32_t i = 0; i < m_titles.size(); ++i) {
        m_titles.at(i)->toXml(titles.get());
        // Title numbers begin at 1, unlike the movie object numbers, which begin at 0.
        titles.get()->LastChild()->ToElement()->SetAttribute("title_id", int(i + 1));
    }
    titles.appendTo(e.get());
    e.appendTo(parent);
}

void IndexBdmv::read(vesk::IInStream* in) {
    type_indicator = io::chars(in, 4);
    version_number = io::chars(in, 4);
    uint32_t indexesStart = io::u32(in);
    uint32_t extensionStart = io::u32(in);
    io::skip(in, 24);
    m_appInfo = vesk::create<AppInfoBDMV>();
    m_appInfo->read(in);
    // Index data begins at the address from the header, so bytes between the application info and
    // that address are passed over.
    io::skipTo(in, indexesStart);
    m_indexes = vesk::create<Indexes>();
    m_indexes->read(in);
    // Created even when the file has no extension data, because toXml uses it without a test. A
    // start address of 0 means there is none.
    m_extensionData = vesk::create<ExtensionData>();
    if (extensionStart != 0) {
        io::skipTo(in, extensionStart);
        m_extensionData->read(in);
    }
}

void IndexBdmv::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> appInfo = io::memory(), indexes = io::memory(), extension = io::memory();
    m_appInfo->write(appInfo.get());
    m_indexes->write(indexes.get());
    m_extensionData->write(extension.get());
    // The fixed header is 4 + 4 + 4 + 4 + 24 = 40 bytes; with 38 bytes of application info the
    // indexes start at 78.
    uint32_t indexesStart = toUInt32(40 + appInfo->getSize());
    io::chars(out, type_indicator, 4);
    io::chars(out, version_number, 4);
    io::u32(out, indexesStart);
    // Written as 0, the value that read takes to mean that no extension data follows.
    io::u32(out, 0);
    io::zeros(out, 24);
    io::copy(out, appInfo.get());
    io::copy(out, indexes.get());
}

void IndexBdmv::toXml(TiXmlNode* parent) {
    CElement e("IndexBdmv");
    m_appInfo->toXml(e.get());
    m_indexes->toXml(e.get());
    m_extensionData->toXml(e.get());
    e.appendTo(parent);
}

// ---- Movie objects

void NavigationCommand::read(vesk::IInStream* in) {
    int32_t value = int32_t(io::u32(in));
    // The command is stored after the test. The two parameters are taken as they are and not
    // compared with what the command expects.
    if (!isValid(Enum::NavigationCommand, value)) structError("NavigationCommand: unknown command");
    command = value;
    parameter1 = io::u32(in);
    parameter2 = io::u32(in);
}

void NavigationCommand::write(vesk::IOutStream* out) {
    // An undefined command of -1 is written as 0xFFFFFFFF, which read accepts again.
    io::u32(out, uint32_t(command));
    io::u32(out, parameter1);
    io::u32(out, parameter2);
}

void NavigationCommand::toXml(TiXmlNode* parent) {
    CElement e("NavigationCommand");
    dump::symbolOnly(e, "command", command, Enum::NavigationCommand);
    e.num("parameter1", parameter1).num("parameter2", parameter2);
    e.appendTo(parent);
}

// The flags are the top three bits: 0xA000 sets the resume flag and the title search mask. The
// lower 13 bits are dropped on reading and written as zero.
void TerminalInfo::read(vesk::IInStream* in) {
    uint16_t bits = io::u16(in);
    resume_intention_flag = (bits & 0x8000) != 0;
    menu_call_mask = (bits & 0x4000) != 0;
    title_search_mask = (bits & 0x2000) != 0;
}

void TerminalInfo::write(vesk::IOutStream* out) {
    io::u16(out, (resume_intention_flag ? 0x8000 : 0) | (menu_call_mask ? 0x4000 : 0) | (title_search_mask ? 0x2000 : 0));
}

void TerminalInfo::toXml(TiXmlNode* parent) {
    CElement e("TerminalInfo");
    e.flag("resume_intention_flag", resume_intention_flag)
        .flag("menu_call_mask", menu_call_mask)
        .flag("title_search_mask", title_search_mask);
    e.appendTo(parent);
}

void MovieObject::read(vesk::IInStream* in) {
    m_terminalInfo = vesk::create<TerminalInfo>();
    m_terminalInfo->read(in);
    uint16_t count = io::u16(in);
    // A command is three 32-bit words, 12 bytes, so a count of 10 needs 120 bytes to be left.
    io::checkCount(in, count, 12, "MovieObject: number_of_navigation_commands exceeds the data");
    m_commands.clear();
    for (uint16_t i = 0; i < count; ++i) {
        vesk::P<NavigationCommand> command = vesk::create<NavigationCommand>();
        command->read(in);
        m_commands.append(command);
    }
}

void MovieObject::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> body = io::memory();
    m_terminalInfo->write(body.get());
    // The count has 16 bits and must agree with the commands that follow, since there is no other
    // mark for the end of an object.
    io::u16(body.get(), countToUInt16(m_commands.size()));
    for (auto& command : m_commands) command->write(body.get());
    io::copy(out, body.get());
}

void MovieObject::toXml(TiXmlNode* parent) {
    CElement e("MovieObject");
    m_terminalInfo->toXml(e.get());
    CElement commands("NavigationCommands");
    for (auto& command : m_commands) command->toXml(commands.get());
    commands.appendTo(e.get());
    e.appendTo(parent);
}

void MovieObjects::read(vesk::IInStream* in) {
    vesk::P<vesk::IInStream> body = io::enter(in, io::u32(in));
    io::skip(body.get(), 4);
    uint16_t count = io::u16(body.get());
    // 4 bytes is the smallest object: 2 for the flags and 2 for a command count of zero. Larger
    // objects are tested again when their own count is read.
    io::checkCount(body.get(), count, 4, "MovieObjects: number_of_mobjs exceeds the data");
    m_objects.clear();
    for (uint16_t i = 0; i < count; ++i) {
        vesk::P<MovieObject> object = vesk::create<MovieObject>();
        object->read(body.get());
        m_objects.append(object);
    }
    io::leave(body.get());
}

void MovieObjects::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> objects = io::memory();
    for (auto& object : m_objects) object->write(objects.get());
    // The conversion to 16 bits comes before the first output, so too many objects are noticed
    // while nothing has been written to out.
    uint16_t count = countToUInt16(m_objects.size());
    // The 6 bytes are the zero word and the count; the length word does not count itself. One
    // object without commands gives 4 + 6 = 10.
    io::u32(out, toUInt32(objects->getSize() + 6));
    io::u32(out, 0);
    io::u16(out, count);
    io::copy(out, objects.get());
}

void MovieObjects::toXml(TiXmlNode* parent) {
    CElement e("MovieObjects");
    for (uint32_t i = 0; i < m_objects.size(); ++i) {
        m_objects.at(i)->toXml(e.get());
        // The number is the object's position, counted from 0. Removing or inserting an object
        // renumbers those behind it.
        e.get()->LastChild()->ToElement()->SetAttribute("mobj_id", int(i));
    }
    e.appendTo(parent);
}

void MovieObjectBdmv::read(vesk::IInStream* in) {
    type_indicator = io::chars(in, 4);
    version_number = io::chars(in, 4);
    uint32_t extensionStart = io::u32(in);
    // These bytes end the 40-byte header. The movie objects follow at once, so unlike the index
    // this file has no start address for them.
    io::skip(in, 28);
    m_movieObjects = vesk::create<MovieObjects>();
    m_movieObjects->read(in);
    m_extensionData = vesk::create<ExtensionData>();
    if (extensionStart != 0) {
        io::skipTo(in, extensionStart);
        m_extensionData->read(in);
    }
}

void MovieObjectBdmv::write(vesk::IOutStream* out) {
    vesk::P<vesk::CMemoryIOStream> objects = io::memory();
    // Written to memory before the header, so a failure in an object leaves out untouched.
    m_movieObjects->write(objects.get());
    io::chars(out, type_indicator, 4);
    io::chars(out, version_number, 4);
    io::u32(out, 0);
    io::zeros(out, 28);
    io::copy(out, objects.get());
}

void MovieObjectBdmv::toXml(TiXmlNode* parent) {
    CElement e("MovieObjectBdmv");
    m_movieObjects->toXml(e.get());
    m_extensionData->toXml(e.get());
    e.appendTo(parent);
}

}  // namespace brm::structs
