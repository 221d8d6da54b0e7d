// DVD authoring: every clip of a "moviedisc" job is rendered, encoded as MPEG-2 and AC-3 into a DVD
// program stream, and dvdauthor makes the VIDEO_TS files of the temporary folder from them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quillmere/MovieDisc.h"

namespace quillmere::dvd {

struct Clip {
    std::string id;
    std::vector<double> chapters;
};

// What a menu button does when entered: play a clip (from a chapter), play all clips, show another menu or
// highlight another button.
struct MenuAction {
    enum class Kind { Play, PlayAll, Menu, Select } kind = Kind::Play;
    int clip = 0;
    int chapter = 0;  // 0: the clip's start
    std::string target;  // the menu or button id
};

struct MenuButton {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;  // pixels of the stored frame
    std::optional<MenuAction> enter;
    // The buttons the arrow keys move to (empty: none named).
    std::string up, down, left, right;
};

struct Menu {
    std::string id;
    std::string videoId, audioId;
    // The infile whose first frame holds the button highlights; empty for none.
    std::string hoverId;
    // The highlight colours, ARGB, by subpicture index; index 3 is transparent.
    uint32_t rgbIndexMap[4] = {0, 0, 0, 0};
    std::string focusedButton;
    std::vector<MenuButton> buttons;
};

struct Job {
    bool pal = true;
    bool wide = true;
    bool minidvd = false;
    bool hasMenus = false;
    std::vector<Clip> clips;
    // The default menu first.
    std::vector<Menu> menus;
};

// Raises std::runtime_error for a text that is not a "moviedisc" job.
Job parseJob(const std::string& text);

struct Inputs {
    // The video-only infile text of a clip id.
    std::function<std::string(const std::string& id)> videoText;
    // The audio-only infile text of a clip id; empty for a clip without sound.
    std::function<std::string(const std::string& id)> audioText;
    std::vector<std::string> resourceFolders;
    std::string tempFolder;
    moviedisc::EncodeCallback callback = nullptr;
    void* listener = nullptr;
};

// Raises std::runtime_error ("aborted" when the callback answered 0); the intermediate files are gone
// on every exit.
void author(const Job& job, const Inputs& inputs);

}  // namespace quillmere::dvd
