// The movie description as the renderer sees it: tracks with their items, in document order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::core {

struct TrackList;

struct Item {
    enum class Kind { Filter, Audio, Video, Loop, List, Theme, Unknown };
    Kind kind = Kind::Unknown;
    std::string element;  // the element name
    std::string src;      // filter: the effect's path as written; audio, video: the file ("silent": none)
    std::string infileId;  // video: a registered infile played instead of src
    double duration = 0;
    double startTime = 0;  // audio, video: where the file starts playing
    double fadeIn = 0, fadeOut = 0, volume = 1;  // audio
    double rotation = 0;                         // video, radians
    bool mirrorVertical = false, mirrorHorizontal = false;
    int forcedParNum = -1, forcedParDen = -1;
    bool clipped = false;
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;  // source pixels
    std::map<std::string, std::string> params;
    std::shared_ptr<const Item> child;       // loop: the repeated item
    std::shared_ptr<const TrackList> list;  // a nested track list
    std::vector<std::shared_ptr<const Item>> movies;  // theme: its movies as video items, in order

    bool isSilent() const { return src.empty() || src == "silent"; }
    // How long the item runs by itself; 0: as long as its track.
    double ownDuration() const;
};

struct Track {
    double start = 0;
    double duration = 0;
    // Placement in fractions of the frame; all 0: the whole frame.
    double x = 0, y = 0, width = 0, height = 0;
    long long index = 0;
    bool enabled = true;
    int order = 0;  // document order within its list
    Item item;

    bool isActiveAt(double t) const { return enabled && t >= start && t < start + duration; }
    // Effect progress, linear over the track and clamped to [0, 1].
    double progressAt(double t) const;
};

struct TrackList {
    std::string id;
    double duration = 0;
    bool normalize = false;
    std::vector<Track> tracks;
};

struct Movie {
    TrackList video;
    TrackList audio;
};

// Parses an infile text; raises std::runtime_error with the reason on bad input.
Movie parseMovie(const std::string& text);

// The value of a parameter, or fallback.
std::string param(const Item& item, const std::string& name, const std::string& fallback = std::string());
double paramDouble(const Item& item, const std::string& name, double fallback);
// "1"/"true" are true, "0"/"false" false; anything else is the fallback.
bool paramBool(const Item& item, const std::string& name, bool fallback);

}  // namespace quillmere::core
