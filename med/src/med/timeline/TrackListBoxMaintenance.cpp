// Keeping the rows consistent after larger changes: subtitles and music cut at the end of the pictures,
// transparent credits within the pictures' time, the music list laid out, recordings found again.
#include <algorithm>
#include <cmath>
#include <map>

#include "med/project/KenBurnsParams.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"

namespace med {

void CTrackListBox::trimSubtitles(double t) {
    freeze();
    for (int i = m_subtitleRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_subtitleRow->getItem(i);
        if (item->getTo() <= t) continue;
        if (item->getFrom() >= t) removeItemAt(m_subtitleRowIndex, i);
        else item->setTo(t);
    }
    thaw();
}

void CTrackListBox::trimMusic(double t) {
    freeze();
    const int row = rowIndexOf(m_musicRow.get());
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_musicRow->getItem(i);
        if (item->getTo() <= t) continue;
        if (item->getFrom() >= t) {
            removeItemAt(row, i);
        } else if (dynamic_cast<CTrackListBoxRecordingItem*>(item.get())) {
            const double d = item->getDuration();
            item->setTo(t);
            item->setFrom(std::max(0.0, t - d));
        } else {
            item->setTo(t);
        }
    }
    thaw();
}

void CTrackListBox::limitTransparentCredits() {
    freeze();
    const double p = getPictureTime();
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (!isCredits(item.get()) || creditsBackground(item.get()) != 3 || !(item->getDuration() > p)) continue;
        switch (creditsPosition(item.get())) {
            case 0: item->setTo(p); break;
            case 1: item->setFrom(item->getTo() - p); break;
            case 2:
                if (item->getTo() > p) item->setTo(p);
                break;
            default: break;
        }
    }
    thaw();
}

namespace {

// The project keeps six decimals: a song read back lies this close to where it was.
constexpr double kSamePlace = 0.0001;

struct SSongPlace {
    vesk::P<CMusicItem> entry;
    double start, length;
};

// Songs, not the sound effects and recordings the user lays himself.
CTrackListBoxMusicItem* songOf(CDynamicRowListBoxRowItem* item) {
    if (dynamic_cast<CTrackListBoxMusicEffectItem*>(item) || dynamic_cast<CTrackListBoxRecordingItem*>(item))
        return nullptr;
    return dynamic_cast<CTrackListBoxMusicItem*>(item);
}

// Where the music ends: before closing credits that no music may play on.
double musicEndOf(CTrackListBox& list, const CMusicManager& music) {
    double end = list.getEndTime();
    if (!music.isMusicOnEndCredits())
        if (auto closing = list.getCreditsItemsByPosition(1); !closing.empty()) end -= closing.front()->getDuration();
    return end;
}

std::vector<SSongPlace> songPlaces(CTrackListBox& list, const CMusicManager& music, int repetitions) {
    std::vector<SSongPlace> places;
    if (list.getPictureRow()->getItemCount() == 0) return places;
    const double end = musicEndOf(list, music);
    double pos = 0;
    double openingLength = 0;
    if (!music.isMusicOnStartCredits())
        if (auto opening = list.getCreditsItemsByPosition(0); !opening.empty())
            openingLength = opening.front()->getDuration();
    for (int r = 0; r < repetitions; ++r)
        for (int k = 0; k < music.getCount(); ++k) {
            auto entry = music.getItem(k);
            const double d = entry->getDuration();
            double start;
            if (k == 0) {
                // Every repetition starts as the first: after the opening credits when no music may play there.
                if (music.isMusicOnStartCredits()) {
                    start = pos;
                } else {
                    start = pos + openingLength;
                    pos = start;
                }
            } else if (music.isCrossfade()) {
                start = pos - 2;
                pos = start;
            } else {
                start = pos;
            }
            double length = d;
            if (start + d > end) length = end - start;
            if (length > 0) {
                places.push_back({entry, start, length});
                pos += d + 0.01;
            }
        }
    return places;
}

// Whether the songs on the row lie and last exactly as distributeMusic would lay the list out now. A project read
// back or an undo step gives each song an entry of its own: the file tells them apart.
bool rowIsLayoutOf(CTrackListBox& list, const CMusicManager& music, int repetitions) {
    std::vector<CTrackListBoxMusicItem*> songs;
    for (int i = 0; i < list.getMusicRow()->getItemCount(); ++i)
        if (auto* song = songOf(list.getMusicRow()->getItem(i).get())) songs.push_back(song);
    std::vector<SSongPlace> places = songPlaces(list, music, repetitions);
    if (songs.size() != places.size()) return false;
    std::stable_sort(songs.begin(), songs.end(), [](auto* a, auto* b) { return a->getFrom() < b->getFrom(); });
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (size_t i = 0; i < songs.size(); ++i) {
        const bool sameSong = songs[i]->getMusic() == places[i].entry ||
                              songs[i]->getFile().GetFullPath() == places[i].entry->getFileName().GetFullPath();
        if (!sameSong || std::abs(songs[i]->getFrom() - places[i].start) >= kSamePlace ||
            std::abs(songs[i]->getDuration() - places[i].length) >= kSamePlace)
            return false;
    }
    return true;
}

}  // namespace

void CTrackListBox::distributeMusic(const CMusicManager& music, int repetitions) {
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i)
        if (songOf(m_musicRow->getItem(i).get())) m_musicRow->removeItemAt(i);
    for (const SSongPlace& place : songPlaces(*this, music, repetitions))
        addMusic(place.entry, place.start, place.length);
}

CTrackListBox::SMusicState CTrackListBox::musicState(const CMusicManager& music, int repetitions) {
    SMusicState state;
    state.end = getEndTime();
    state.musicEnd = musicEndOf(*this, music);
    state.distributed = rowIsLayoutOf(*this, music, repetitions);
    return state;
}

int CTrackListBox::foldMusicList(CMusicManager& music, const SMusicList& list, int repetitions) {
    std::vector<vesk::P<CMusicItem>> entries;
    for (int i = 0; i < music.getCount(); ++i) entries.push_back(music.getItem(i));
    const int count = int(entries.size());
    auto path = [&](int i) { return entries[size_t(i)]->getFileName().GetFullPath(); };
    auto shareEntry = [this](const vesk::P<CMusicItem>& from, const vesk::P<CMusicItem>& to) {
        for (int i = 0; i < m_musicRow->getItemCount(); ++i)
            if (auto* song = songOf(m_musicRow->getItem(i).get()); song && song->getMusic() == from) song->setMusic(to);
    };
    if (!list.files.empty()) {
        // Each entry of the kept list takes the first song of its file on the row; the later songs of that file
        // are its repetitions, or those of the list's other entries of the same file in turn.
        const size_t known = list.files.size();
        std::vector<vesk::P<CMusicItem>> kept(known);
        std::vector<bool> taken(entries.size(), false);
        for (size_t k = 0; k < known; ++k)
            for (size_t j = 0; j < entries.size(); ++j)
                if (!taken[j] && path(int(j)) == list.files[k]) {
                    kept[k] = entries[j];
                    taken[j] = true;
                    break;
                }
        std::vector<vesk::P<CMusicItem>> others;
        std::map<wxString, size_t> turns;
        for (size_t j = 0; j < entries.size(); ++j) {
            if (taken[j]) continue;
            std::vector<size_t> same;
            for (size_t k = 0; k < known; ++k)
                if (list.files[k] == path(int(j))) same.push_back(k);
            if (same.empty()) {
                // A song of no entry stays in the list rather than leave the project.
                others.push_back(entries[j]);
                continue;
            }
            shareEntry(entries[j], kept[same[turns[path(int(j))]++ % same.size()]]);
        }
        auto number = [](const wxArrayString& texts, size_t k, double fallback) {
            double value = fallback;
            if (k < texts.size() && !texts[k].ToCDouble(&value)) value = fallback;
            return value;
        };
        music.clear();
        for (size_t k = 0; k < known; ++k) {
            if (!kept[k]) {
                // A song the show had no room for comes back from its file.
                const wxFileName file(list.files[k]);
                const double volume = number(list.volumes, k, 1);
                kept[k] = file.FileExists() ? vesk::create<CMusicItem>(file, 0.0, volume)
                                            : CMusicItem::missing(file, 0.0, volume, number(list.durations, k, 0));
            }
            music.addMusicItem(kept[k]);
        }
        for (const auto& other : others) music.addMusicItem(other);
        return std::max(1, repetitions);
    }
    // Whether the entries are their first p, over and over, as far as they go.
    auto cycles = [&](int p) {
        for (int i = p; i < count; ++i)
            if (path(i) != path(i % p)) return false;
        return true;
    };
    auto fold = [&](int p, int n) {
        music.clear();
        for (int k = 0; k < p; ++k) music.addMusicItem(entries[size_t(k)]);
        // The songs of every repetition share their entry, as when laid out: taking one off the row takes it
        // off the list.
        for (int i = 0; i < m_musicRow->getItemCount(); ++i)
            if (auto* song = songOf(m_musicRow->getItem(i).get()))
                for (int j = p; j < count; ++j)
                    if (song->getMusic() == entries[size_t(j)]) song->setMusic(entries[size_t(j % p)]);
        return n;
    };
    for (int p = 1; p < count; ++p) {
        if (!cycles(p)) continue;
        auto candidate = vesk::create<CMusicManager>();
        candidate->setMusicAllowedOnStartCredits(music.getMusicAllowedOnStartCredits());
        candidate->setMusicAllowedOnEndCredits(music.getMusicAllowedOnEndCredits());
        candidate->setMusicFadeInOut(music.getMusicFadeInOut());
        candidate->setCrossfade(music.getCrossfade());
        for (int k = 0; k < p; ++k) candidate->addMusicItem(entries[size_t(k)]);
        const int n = (count + p - 1) / p;
        if (rowIsLayoutOf(*this, *candidate, n)) return fold(p, n);
    }
    return 1;
}

void CTrackListBox::keepMusicPlaces(const SMusicState& before, const CMusicManager& music) {
    const double end = getEndTime();
    const double musicEnd = musicEndOf(*this, music);
    if (end < before.end) {
        // Which songs ended within the music's room is told by their ends before the cut.
        if (musicEnd < end) stopSongsBefore(musicEnd, before.musicEnd);
        trimMusic(end);
        return;
    }
    if (!(end > before.end)) return;
    freeze();
    for (int i = 0; i < m_musicRow->getItemCount(); ++i) {
        auto* song = songOf(m_musicRow->getItem(i).get());
        if (!song || !song->getMusic()) continue;
        const double full = song->getFrom() + song->getMusic()->getDuration();
        if (!(song->getTo() < full - kSamePlace)) continue;
        // Only what an end took comes back, up to where the end now is.
        double limit = 0;
        if (std::abs(song->getTo() - before.end) < kSamePlace) limit = end;
        else if (before.musicEnd < before.end && std::abs(song->getTo() - before.musicEnd) < kSamePlace)
            limit = musicEnd;
        if (limit > song->getTo()) song->setTo(std::min(full, limit));
    }
    m_musicRow->relayout();
    thaw();
}

void CTrackListBox::stopSongsBefore(double musicEnd, double oldMusicEnd) {
    freeze();
    const int row = rowIndexOf(m_musicRow.get());
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_musicRow->getItem(i);
        // A song the user laid over the closing credits himself stays there.
        if (!songOf(item.get()) || item->getTo() <= musicEnd || item->getTo() > oldMusicEnd + kSamePlace) continue;
        if (item->getFrom() >= musicEnd) removeItemAt(row, i);
        else item->setTo(musicEnd);
    }
    thaw();
}

void CTrackListBox::removeTransitions() {
    for (int i = m_pictureRow->getItemCount() - 1; i >= 0; --i)
        if (isTransition(m_pictureRow->getItem(i).get())) m_pictureRow->removeItemAt(i);
}

int CTrackListBox::resetKenBurns() {
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i)
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(m_pictureRow->getItem(i).get()))
            if (auto params = vesk::dynamicCast<CKenBurnsParams>(picture->getKenBurnsParams()))
                if (params->getType() != kbet_custom) picture->setKenBurnsParams(nullptr);
    return m_pictureRow->getItemCount();
}

void CTrackListBox::removeRecordingsOfFile(const wxFileName& file) {
    const wxString name = file.GetFullName();
    for (int i = m_musicRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_musicRow->getItem(i);
        auto* recording = dynamic_cast<CTrackListBoxRecordingItem*>(item.get());
        if (!recording) continue;
        const wxString own = recording->getFile().GetFullName();
        if (own.length() == name.length() && own == name) m_musicRow->removeItem(item.get());
    }
}

void CTrackListBox::relocateRecordings(const wxFileName& projectFile) {
    // The recordings folder beside the project, named after it.
    const wxString folder = projectFile.GetPath() + wxFileName::GetPathSeparator() + projectFile.GetName();
    for (int i = 0; i < m_musicRow->getItemCount(); ++i) {
        auto* recording = dynamic_cast<CTrackListBoxRecordingItem*>(m_musicRow->getItem(i).get());
        if (!recording) continue;
        const wxFileName wanted(folder, recording->getFile().GetFullName());
        if (recording->getFile().GetFullPath() != wanted.GetFullPath()) recording->setFile(wanted);
    }
}

void CTrackListBox::clearMusicEditingMarks() {
    for (int i = 0; i < m_musicRow->getItemCount(); ++i)
        if (auto* music = dynamic_cast<CTrackListBoxMusicItem*>(m_musicRow->getItem(i).get())) music->setEditing(false);
}

void CTrackListBox::clearSubtitleEditingMarks() {
    for (int i = 0; i < m_subtitleRow->getItemCount(); ++i)
        if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(m_subtitleRow->getItem(i).get()))
            subtitle->setEditing(false);
}

void CTrackListBox::removeCaptions() {
    freeze();
    for (int i = m_subtitleRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_subtitleRow->getItem(i);
        auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get());
        if (subtitle && subtitle->getSpecialUse() == 2) m_subtitleRow->removeItem(item.get());
    }
    thaw();
}

}  // namespace med
