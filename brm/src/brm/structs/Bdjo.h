// The BD-J object file.
#pragma once

#include <vector>

#include "brm/structs/Struct.h"

namespace brm::structs {

// Settings read by the player before the application runs. The four flags start cleared, so a
// caller that builds this table by hand has to switch on each one it needs.
class TerminalInfoBDJ : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String default_font_file_name = "*****";
    // Signed and started at -1 so that a fresh object can be told apart from one that holds code
    // 0.
    int32_t initial_HAVI_configuration_id = -1;
    bool menu_call_mask = false;
    bool Title_search_mask = false;
    bool mouse_supported = false;
    bool mouse_interest = false;
};

class AppCacheInfoEntry : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t entry_type = -1;
    vesk::String ref_to_name;
    // "und" is the ISO 639-2 code for an undetermined language, a valid three-letter value to use
    // until a real one is set.
    vesk::String language_code = "und";
};

class AppCacheInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<AppCacheInfoEntry> entries;
};

class TableOfAccessiblePlayLists : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    bool access_to_all_flag = false;
    bool autostart_first_playlist_flag = false;
    // Plain strings sit in a vector, while CList holds the entries that are structures themselves.
    std::vector<vesk::String> playListNames;
};

class ApplicationDescriptorProfile : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint16_t application_profile = 0;
    // The version is kept as three separate bytes, so 1.0.2 is stored as 1, 0 and 2, and each part
    // ends at 255.
    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    uint8_t version_micro = 0;
};

class ApplicationDescriptorName : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String application_language_code = "und";
    vesk::String application_name;
};

class ApplicationDescriptor : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint8_t descriptor_tag = 0;
    CList<ApplicationDescriptorProfile> profiles;
    uint8_t application_priority = 0;
    // Like the other signed codes here it starts at -1, outside the range of an unsigned byte,
    // while visibility beside it starts at the usable value 1.
    int32_t application_binding = -1;
    uint8_t visibility = 1;
    CList<ApplicationDescriptorName> names;
    vesk::String application_icon_locator;
    uint16_t application_icon_flags = 0;
    vesk::String base_directory;
    vesk::String classpath_extension;
    vesk::String initial_class_name;
    std::vector<vesk::String> parameters;
};

class ApplicationManagementTableEntry : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    int32_t application_control_code = -1;
    int32_t application_type = -1;
    // In the MHP application model the organization id and the application id together identify an
    // application, so neither is enough to tell two entries apart.
    uint32_t xlet_organization_id = 0;
    uint16_t application_id = 0;
    // The getter is const but the descriptor it hands out is not, which is how callers fill it in;
    // there is no setter to swap it.
    vesk::P<ApplicationDescriptor> getDescriptor() const { return m_descriptor; }

private:
    // Created along with the entry, so a new entry already has a descriptor to fill in.
    vesk::P<ApplicationDescriptor> m_descriptor = vesk::create<ApplicationDescriptor>();
};

class ApplicationManagementTable : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    CList<ApplicationManagementTableEntry> entries;
};

class KeyInterestTable : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    uint32_t keyMask = 0;
};

class FileAccessInfo : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String directory_paths;
};

// Root of the object. It creates its six tables on construction and gives access to them through
// getters alone, so a caller builds the content by changing the tables in place.
class BDJO : public CStruct {
public:
    BRM_STRUCT_OPERATIONS
    vesk::String type_indicator = "BDJO";
    // Text of four characters and not a number, which keeps the leading zero.
    vesk::String version_number = "0200";
    vesk::P<TerminalInfoBDJ> getTerminalInfo() const { return m_terminalInfo; }
    vesk::P<AppCacheInfo> getAppCacheInfo() const { return m_appCache; }
    vesk::P<TableOfAccessiblePlayLists> getTableOfAccessiblePlayLists() const { return m_playLists; }
    vesk::P<ApplicationManagementTable> getApplicationManagementTable() const { return m_applications; }
    vesk::P<KeyInterestTable> getKeyInterestTable() const { return m_keys; }
    vesk::P<FileAccessInfo> getFileAccessInfo() const { return m_files; }

private:
    vesk::P<TerminalInfoBDJ> m_terminalInfo = vesk::create<TerminalInfoBDJ>();
    vesk::P<AppCacheInfo> m_appCache = vesk::create<AppCacheInfo>();
    vesk::P<TableOfAccessiblePlayLists> m_playLists = vesk::create<TableOfAccessiblePlayLists>();
    vesk::P<ApplicationManagementTable> m_applications = vesk::create<ApplicationManagementTable>();
    vesk::P<KeyInterestTable> m_keys = vesk::create<KeyInterestTable>();
    vesk::P<FileAccessInfo> m_files = vesk::create<FileAccessInfo>();
};

// The program's BD-J object: the menu Xlet of JAR "00000".
vesk::P<BDJO> createMenuBdjo(int32_t displayHeight, const vesk::String& initialClassName);

}  // namespace brm::structs
