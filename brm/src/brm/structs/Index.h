// index.bdmv and MovieObject.bdmv.
#pragma once

#include "brm/structs/Struct.h"

namespace brm::structs {

// Never written by the files of this program; read and dumped where a file has it.
class ExtensionData : public CStruct {
public:
    // The macro declares read(), write() and toXml(), so a class that uses it needs a definition
    // of all three.
    BRM_STRUCT_OPERATIONS
};

class AppInfoBDMV : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
};

// The values for HDMV and BD-J stand side by side and nothing here ties them to
// FirstPlayback_object_type. Changing that type leaves the values of the other kind in place.
class FirstPlayback : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t FirstPlayback_object_type = -1;
    int32_t HDMV_Title_playback_type = -1;
    // Zero is a usable value as well as the default, so an unset reference cannot be told from a
    // set one, unlike the int32_t types that start at -1.
    uint16_t FirstPlayback_mobj_id_ref = 0;
    int32_t BDJ_Title_playback_type = -1;
    vesk::String FirstPlayback_bdjo_file_name;
};

class TopMenu : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t TopMenu_object_type = -1;
    uint16_t TopMenu_mobj_id_ref = 0;
    vesk::String TopMenu_bdjo_file_name;
};

class Title : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t Title_object_type = -1;
    int32_t HDMV_Title_playback_type = -1;
    uint16_t Title_mobj_id_ref = 0;
    int32_t BDJ_Title_playback_type = -1;
    vesk::String Title_bdjo_file_name;
    int32_t Title_access_type = -1;
};

// First playback and top menu exist from construction on, while the titles start empty and keep
// the order in which addTitle() appends them.
class Indexes : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::P<FirstPlayback> getFirstPlayback() const { return m_firstPlayback; }
    // A const getter that still hands out a pointer to a mutable struct: with no setter here,
    // callers fill the top menu through it.
    vesk::P<TopMenu> getTopMenu() const { return m_topMenu; }
    int32_t addTitle(const vesk::P<Title>& title) { return m_titles.append(title); }
    // A const reference to the member itself, valid only as long as this object lives. From
    // outside, the list grows through addTitle().
    const CList<Title>& getTitles() const { return m_titles; }

private:
    vesk::P<FirstPlayback> m_firstPlayback = vesk::create<FirstPlayback>();
    vesk::P<TopMenu> m_topMenu = vesk::create<TopMenu>();
    CList<Title> m_titles;
};

class IndexBdmv : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String type_indicator = "INDX";
    vesk::String version_number = "0200";
    vesk::P<AppInfoBDMV> getAppInfoBDMV() const { return m_appInfo; }
    vesk::P<Indexes> getIndexes() const { return m_indexes; }
    vesk::P<ExtensionData> getExtensionData() const { return m_extensionData; }

private:
    vesk::P<AppInfoBDMV> m_appInfo = vesk::create<AppInfoBDMV>();
    vesk::P<Indexes> m_indexes = vesk::create<Indexes>();
    vesk::P<ExtensionData> m_extensionData = vesk::create<ExtensionData>();
};

class NavigationCommand : public CStruct {
public:
    NavigationCommand() = default;
    // In the initializers the name in parentheses is the parameter, which hides the field of the
    // same name.
    NavigationCommand(int32_t command, uint32_t parameter1, uint32_t parameter2)
        : command(command), parameter1(parameter1), parameter2(parameter2) {}
    BRM_STRUCT_OPERATIONS
    int32_t command = -1;
    uint32_t parameter1 = 0;
    uint32_t parameter2 = 0;
};

class TerminalInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    bool resume_intention_flag = false;
    bool menu_call_mask = false;
    bool title_search_mask = false;
};

class MovieObject : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::P<TerminalInfo> getTerminalInfo() const { return m_terminalInfo; }
    int32_t addCommand(const vesk::P<NavigationCommand>& command) { return m_commands.append(command); }
    const CList<NavigationCommand>& getCommands() const { return m_commands; }

private:
    vesk::P<TerminalInfo> m_terminalInfo = vesk::create<TerminalInfo>();
    CList<NavigationCommand> m_commands;
};

class MovieObjects : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t addMovieObject(const vesk::P<MovieObject>& object) { return m_objects.append(object); }
    const CList<MovieObject>& getMovieObjects() const { return m_objects; }

private:
    CList<MovieObject> m_objects;
};

// The file object does not hold the movie objects itself: they are added one level down, through
// getMovieObjects()->addMovieObject().
class MovieObjectBdmv : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String type_indicator = "MOBJ";
    vesk::String version_number = "0200";
    vesk::P<MovieObjects> getMovieObjects() const { return m_movieObjects; }
    vesk::P<ExtensionData> getExtensionData() const { return m_extensionData; }

private:
    vesk::P<MovieObjects> m_movieObjects = vesk::create<MovieObjects>();
    vesk::P<ExtensionData> m_extensionData = vesk::create<ExtensionData>();
};

// Values for NavigationCommand::command. They all fit a positive int32_t, so none can be taken for
// the unset -1.
inline constexpr int32_t kJumpTitle = 0x21810000;          // nc_jump_title_op1i
inline constexpr int32_t kPlayPlaylistAtMark = 0x42C20000;  // nc_play_platmk_op1i_op2i
// Equals kPlayPlaylistAtMark with the bits 0x00C00000 cleared. The rest of the word is the same,
// so the two are easily mixed up.
inline constexpr int32_t kPlayPlaylistAtMarkRegisters = 0x42020000;  // nc_play_platmk_op1r_op2r

}  // namespace brm::structs
