/*
 * Turns the coded integers of the disc structures into printable symbols and decides which codes a
 * reader may accept. A lookup starts in symbol, which uses the table at the enumeration's own
 * position or, for navigation commands, a generated opcode map. isValid keeps its accepted values
 * apart from the symbol tables, so a new code usually has to be entered in both places; navigation
 * commands are the exception, as both functions consult the same map. The dump helpers build on
 * symbol to put a field and its text into an XML element.
 */
#include "brm/structs/Enums.h"

#include <initializer_list>
#include <map>
#include <string>

namespace brm::structs {

namespace {

// One code and its name. The text points to a string literal, so symbol can hand the pointer out
// without copying or freeing anything.
struct Symbol {
    int32_t value;
    const char* text;
};

// The initializer_list does not own its elements. That works because the rows are
// aggregate-initialized in a static array, which gives the element arrays the same lifetime; a
// Table filled from a temporary list would dangle.
struct Table {
    const char* undefined;
    std::initializer_list<Symbol> symbols;
};

// The kind's numeric value is the row index, with no bounds check. The 26 rows must therefore stay
// in the declaration order of Enum: inserting an enumerator without a row at the same place shifts
// the symbols of the kinds after it. The last row has no symbols because navigation commands are
// looked up in opcodes; it is there for its undefined text.
const Table& table(Enum kind) {
    static const Table tables[] = {
        {"ppt_undefined", {{1, "ppt_sequential_playback"}, {2, "ppt_random_playback"}, {3, "ppt_shuffle_playback"}}},
        {"cco_undefined",
         {{1, "cco_no_seamless_connection"}, {5, "cco_seamless_connection_clean_break"}, {6, "cco_seamless_connection"}}},
        {"mt_undefined", {{1, "mt_entry_mark"}, {2, "mt_link_point"}}},
        {"set_undefined",
         {{1, "set_elementary"}, {2, "set_elementary_subpath_23456"}, {3, "set_elementary_subpath_7"}}},
        {"spt_undefined",
         {{2, "spt_primary_audio"},
          {3, "spt_interactive_graphics"},
          {4, "spt_text_subtitle"},
          {5, "spt_out_of_mux_synchronous"},
          {6, "spt_out_of_mux_asynchronous"},
          {7, "spt_in_mux_synchronous"}}},
        {"sct_undefined",
         {{2, "sct_mpeg2"},
          {27, "sct_mpeg4_avc"},
          {128, "sct_hdmv_lpcm_primary"},
          {129, "sct_dd_ac3_primary"},
          {130, "sct_dts_primary"},
          {131, "sct_dolby_lossless_primary"},
          {132, "sct_dd_plus_primary"},
          {133, "sct_dts_hd_wo_xll_primary"},
          {134, "sct_dts_hd_xll_primary"},
          {135, "sct_dra_primary"},
          {136, "sct_dry_extension_primary"},
          {144, "sct_presentation_graphics"},
          {145, "sct_interactive_graphics"},
          {146, "sct_text_subtitle"},
          {161, "sct_dd_plus_secondary"},
          {162, "sct_dts_hd_secondary"},
          {234, "sct_smpte_vc1"}}},
        {"vf_undefined",
         {{1, "vf_480i"}, {2, "vf_576i"}, {3, "vf_480p"}, {4, "vf_1080i"}, {5, "vf_720p"}, {6, "vf_1080p"}, {7, "vf_576p"}}},
        {"fr_undefined", {{1, "fr_23_976"}, {2, "fr_24"}, {3, "fr_25"}, {4, "fr_29_97"}, {6, "fr_50"}, {7, "fr_59_94"}}},
        {"ar_undefined", {{2, "ar_43"}, {3, "ar_169"}}},
        {"apt_undefined", {{1, "apt_mono"}, {3, "apt_stereo"}, {6, "apt_multi_channel"}, {12, "apt_stereo_dolby"}}},
        {"sf_undefined", {{1, "sf_48khz"}, {4, "sf_96khz"}, {12, "sf_48_192khz"}, {14, "sf_48_96khz"}}},
        {"cc_undefined",
         {{1, "cc_utf8"},
          {2, "cc_utf16"},
          {3, "cc_shift_jis"},
          {4, "cc_euc_kr"},
          {5, "cc_gb18030_2000"},
          {6, "cc_cn_gb"},
          {7, "cc_big5"}}},
        {"cst_undefined", {{1, "cst_m2ts"}}},
        {"at_undefined",
         {{1, "at_main_movie"},
          {2, "at_main_time_based_slideshow"},
          {3, "at_main_browsable_slideshow"},
          {4, "at_sub_browsable_slideshow"},
          {5, "at_sub_interactive_graphics"},
          {6, "at_sub_text_subtitle"},
          {7, "at_sub_elementary_stream"}}},
        {"cpit_undefined", {{1, "cpit_EP_map"}}},
        {"epst_undefined",
         {{1, "epst_video1"},
          {3, "epst_primary_audio"},
          {4, "epst_secondary_audio"},
          {6, "epst_presentation_graphics"},
          {7, "epst_interactive_graphics"}}},
        {"tot_Undefined", {{1, "tot_MovieObject"}, {2, "tot_BDJObject"}}},
        {"tat_Undefined",
         {{0, "tat_TitleSearchPermitted"},
          {2, "tat_TitleSearchProhibitedWithTitleNumber"},
          {3, "tat_TitleSearchProhibitedWithoutTitleNumber"}}},
        {"HDMV_Undefined", {{0, "HDMV_Movie_Title"}, {1, "HDMV_Interactive_Title"}}},
        {"BDJ_Undefined", {{2, "BDJ_Movie_Title"}, {3, "BDJ_InteractiveTitle"}}},
        {"havi_undefined",
         {{1, "havi_hd_1920_1080"},
          {2, "havi_hd_1280_720"},
          {3, "havi_sd"},
          {4, "havi_sd_50hz_720_576"},
          {5, "havi_sd_60hz_720_480"},
          {6, "havi_qhd_960_540"}}},
        {"acc_undefined", {{1, "acc_autostart"}, {2, "acc_present"}}},
        {"atbdj_undefined", {{1, "atbdj_application"}}},
        {"ab_undefined", {{0, "ab_unbound_continue_running"}, {1, "ab_unbound_kill_app"}, {3, "ab_bound_to_title"}}},
        {"aci_undefined", {{1, "aci_ref_to_jar"}, {2, "aci_ref_to_dir"}}},
        {"nc_undefined", {}},
    };
    return tables[int(kind)];
}

// The 108 navigation command opcodes.
const std::map<uint32_t, std::string>& opcodes() {
    // The lambda runs once, on the first call. The map stays unchanged afterwards, so the c_str
    // pointers that symbol returns remain valid until the program ends.
    static const std::map<uint32_t, std::string> codes = [] {
        std::map<uint32_t, std::string> m = {
            {0x00000000, "nc_nop"},
            {0x00020000, "nc_break"},
            {0x01040000, "nc_resume"},
            {0x02030000, "nc_terminate_pl"},
            {0x11000007, "nc_popupmenuoff"},
            {0x11000008, "nc_stillon"},
            {0x11000009, "nc_stilloff"},
            {0x20010000, "nc_goto_op1r"},
            {0x20810000, "nc_goto_op1i"},
            {0x21000000, "nc_jump_obj_op1r"},
            {0x21010000, "nc_jump_title_op1r"},
            {0x21020000, "nc_call_obj_op1r"},
            {0x21030000, "nc_call_title_op1r"},
            {0x21800000, "nc_jump_obj_op1i"},
            {0x21810000, "nc_jump_title_op1i"},
            {0x21820000, "nc_call_obj_op1i"},
            {0x21830000, "nc_call_title_op1i"},
            {0x22000000, "nc_play_pl_op1r"},
            {0x22040000, "nc_link_pl_op1r"},
            {0x22050000, "nc_link_mk_op1r"},
            {0x22800000, "nc_play_pl_op1i"},
            {0x22840000, "nc_link_pl_op1i"},
            {0x22850000, "nc_link_mk_op1i"},
            {0x31000004, "nc_enablebutton_op1r"},
            {0x31000005, "nc_disablebutton_op1r"},
            {0x31800004, "nc_enablebutton_op1i"},
            {0x31800005, "nc_disablebutton_op1i"},
            {0x42010000, "nc_play_platpl_op1r_op2r"},
            {0x42020000, "nc_play_platmk_op1r_op2r"},
            {0x42410000, "nc_play_platpl_op1r_op2i"},
            {0x42420000, "nc_play_platmk_op1r_op2i"},
            {0x42810000, "nc_play_platpl_op1i_op2r"},
            {0x42820000, "nc_play_platmk_op1i_op2r"},
            {0x42C10000, "nc_play_platpl_op1i_op2i"},
            {0x42C20000, "nc_play_platmk_op1i_op2i"},
        };
        // The position in this list is part of the opcode: entry k is stored as 0x100 * (k + 1),
        // so reordering the names would change the codes.
        const char* compare[] = {"bc", "eq", "ne", "ge", "gt", "le", "lt"};
        const std::pair<uint32_t, const char*> compareForms[] = {
            {0x48000000, "_op1r_op2r"}, {0x48400000, "_op1i_op2r"}, {0x48800000, "_op1r_op2i"}, {0x48C00000, "_op1i_op2i"}};
        // Seven comparisons in four operand forms give 28 codes. For example, base 0x48400000 with
        // k = 1 gives 0x48400200, named nc_eq_op1i_op2r.
        for (auto& [base, suffix] : compareForms)
            for (uint32_t k = 0; k < 7; ++k) m[base + 0x100 * (k + 1)] = std::string("nc_") + compare[k] + suffix;
        // Here too the order is the encoding, but it counts up from 1 in the lowest bits: move is
        // 1, swap is 2 and sr is 15.
        const char* set[] = {"move", "swap", "add", "sub", "mul",    "div",      "mod", "rnd",
                             "and",  "or",   "xor", "bitset", "bitclear", "sl",  "sr"};
        for (uint32_t k = 0; k < 15; ++k) {
            m[0x50000001 + k] = std::string("nc_") + set[k] + "_op1r_op2r";
            // Swap (k = 1) has no form with op1i, so 0x50400002 stays unknown and isValid rejects
            // it. Its neighbour add (k = 2) becomes 0x50400003, nc_add_op1i_op2r.
            if (k != 1) m[0x50400001 + k] = std::string("nc_") + set[k] + "_op1i_op2r";
        }
        // These codes have gaps (4 and 5 are not used), so each name carries its number instead of
        // taking it from its position.
        const std::pair<uint32_t, const char*> systemSet[] = {
            {1, "setstream"}, {2, "setnvtimer"}, {3, "setbutton"}, {6, "setsecondarystream"}};
        // The suffixes for the 0x00400000 and 0x00800000 bits are the other way round from
        // compareForms, so the two lists cannot be shared.
        const std::pair<uint32_t, const char*> systemForms[] = {
            {0x51000000, "_op1r_op2r"}, {0x51400000, "_op1r_op2i"}, {0x51800000, "_op1i_op2r"}, {0x51C00000, "_op1i_op2i"}};
        // Four names in four forms give 16 codes; 0x51800000 + 6, for instance, is
        // nc_setsecondarystream_op1i_op2r.
        for (auto& [base, suffix] : systemForms)
            for (auto& [option, name] : systemSet) m[base + option] = std::string("nc_") + name + suffix;
        return m;
    }();
    return codes;
}

// A linear scan, meant for the short lists of codes with gaps; an empty list matches nothing.
bool oneOf(int32_t value, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        if (v == value) return true;
    return false;
}

}  // namespace

// The result is not null: a code without a symbol gives an empty string. The pointer refers to
// static storage and must not be freed.
const char* symbol(Enum kind, int32_t value) {
    const Table& t = table(kind);
    // Tested before the kind is looked at, so -1 yields the undefined text for navigation commands
    // as well, although the opcode map has no entry for it.
    if (value == -1) return t.undefined;
    if (kind == Enum::NavigationCommand) {
        auto it = opcodes().find(uint32_t(value));
        return it == opcodes().end() ? "" : it->second.c_str();
    }
    // The rows are sparse, so the code is compared and not used as an index. Frame rate 6 finds
    // fr_50, while 5 falls through to the empty text.
    for (const Symbol& s : t.symbols)
        if (s.value == value) return s.text;
    return "";
}

// Apart from NavigationCommand, no kind accepts -1, so an undefined value does not pass as one
// that was read.
bool isValid(Enum kind, int32_t value) {
    switch (kind) {
    case Enum::PlayListPlaybackType: return value >= 1 && value <= 3;
    case Enum::ConnectionCondition: return oneOf(value, {1, 5, 6});
    case Enum::MarkType:
    case Enum::AppCacheEntryType:
    case Enum::ApplicationControlCode: return value == 1 || value == 2;
    case Enum::SubPathType: return value >= 2 && value <= 7;
    // The last range covers the presentation graphics, interactive graphics and text subtitle
    // codes 144 to 146; the other two tests take in the video and audio codes.
    case Enum::StreamCodingType: return isVideoCoding(value) || isAudioCoding(value) || (value >= 144 && value <= 146);
    case Enum::VideoFormat:
    case Enum::ClipApplicationType: return value >= 1 && value <= 7;
    case Enum::FrameRate: return oneOf(value, {1, 2, 3, 4, 6, 7});
    case Enum::AspectRatio: return value == 2 || value == 3;
    case Enum::AudioPresentationType: return oneOf(value, {1, 3, 6, 12});
    case Enum::SamplingFrequency: return oneOf(value, {1, 4, 12, 14});
    case Enum::EpStreamType: return oneOf(value, {1, 3, 4, 6, 7});
    case Enum::HaviConfiguration: return value >= 1 && value <= 6;
    case Enum::ApplicationBinding: return oneOf(value, {0, 1, 3});
    case Enum::CpiType:
    case Enum::BdjApplicationType: return value == 1;
    case Enum::CharacterCode: return value >= 1 && value <= 7;
    // As a stream word -1 is 0xFFFFFFFF, which is not in the map and therefore needs the separate
    // test.
    case Enum::NavigationCommand: return value == -1 || opcodes().count(uint32_t(value)) != 0;
    // The title kinds end up here, as do StreamEntryType and ClipStreamType. A reader of such a
    // field has to check the code itself, since calling isValid would refuse even codes that have
    // a symbol.
    default: return false;
    }
}

bool isVideoCoding(int32_t type) { return oneOf(type, {2, 27, 234}); }
// Primary audio is the unbroken range 128 to 136; 161 and 162 are the two secondary audio codes.
bool isAudioCoding(int32_t type) { return (type >= 128 && type <= 136) || type == 161 || type == 162; }
bool isPresentationGraphicsCoding(int32_t type) { return type == 144; }
bool isInteractiveGraphicsCoding(int32_t type) { return type == 145; }
bool isTextSubtitleCoding(int32_t type) { return type == 146; }

namespace dump {

// With the field Title_object_type and the value 1, the element receives Title_object_type as a
// number and Title_object_typeA with the text tot_MovieObject.
void enumeration(CElement& element, const char* field, int32_t value, Enum kind) {
    element.num(field, value);
    symbolOnly(element, field, value, kind);
}

void symbolOnly(CElement& element, const char* field, int32_t value, Enum kind) {
    element.text((std::string(field) + "A").c_str(), symbol(kind, value));
}

}  // namespace dump

}  // namespace brm::structs
