/*
 * Builds in memory the two tables that let a player start and walk the disc: the titles of the
 * index, and the movie objects with the commands those titles run. Titles point to movie objects
 * by position, so both functions must be called for the same hasPages and the same clips, and the
 * order of the addMovieObject calls must match the index. Jump commands count titles from 1, while
 * movie objects count from 0.
 */
#include "brm/filesystem/bluray/MenuFiles.h"

namespace brm::filesystem::bluray {

using namespace brm::structs;

namespace {

vesk::P<Title> movieTitle(uint16_t movieObject) {
    vesk::P<Title> title = vesk::create<Title>();
    title->Title_object_type = 1;
    title->HDMV_Title_playback_type = 0;
    title->Title_mobj_id_ref = movieObject;
    title->Title_access_type = 0;
    return title;
}

vesk::P<MovieObject> movieObject(bool resume) {
    vesk::P<MovieObject> object = vesk::create<MovieObject>();
    object->getTerminalInfo()->resume_intention_flag = resume;
    return object;
}

vesk::P<NavigationCommand> command(int32_t opcode, uint32_t p1, uint32_t p2) {
    return vesk::create<NavigationCommand>(opcode, p1, p2);
}

// The leading zeros drop out: "00012" gives playlist 12.
uint32_t playListNumber(const vesk::String& clipName) { return uint32_t(vesk::String::toUInt(clipName)); }

}  // namespace

vesk::P<IndexBdmv> createIndexBdmv(bool hasPages, uint32_t clipCount) {
    vesk::P<IndexBdmv> index = vesk::create<IndexBdmv>();
    vesk::P<Indexes> indexes = index->getIndexes();
    vesk::P<FirstPlayback> first = indexes->getFirstPlayback();
    vesk::P<TopMenu> top = indexes->getTopMenu();
    first->FirstPlayback_object_type = 1;
    top->TopMenu_object_type = 1;
    if (hasPages) {
        first->HDMV_Title_playback_type = 0;
        first->FirstPlayback_mobj_id_ref = 0;
        top->TopMenu_mobj_id_ref = 1;
        vesk::P<Title> menu = vesk::create<Title>();
        menu->Title_object_type = 2;
        menu->BDJ_Title_playback_type = 2;
        menu->Title_bdjo_file_name = "00000";
        menu->Title_access_type = 0;
        indexes->addTitle(menu);
        indexes->addTitle(movieTitle(2));
        indexes->addTitle(movieTitle(3));
    } else {
        // More than 65535 titles fail when written.
        first->HDMV_Title_playback_type = 1;
        // The start object is added after one object per clip: with 3 clips those are 0 to 2, and
        // first playback points to 3.
        first->FirstPlayback_mobj_id_ref = uint16_t(clipCount);
        top->TopMenu_mobj_id_ref = 0xFFFF;
        for (uint32_t k = 0; k < clipCount; ++k) indexes->addTitle(movieTitle(uint16_t(k)));
    }
    return index;
}

vesk::P<MovieObjectBdmv> createMovieObjectBdmv(bool hasPages, const std::vector<MenuClip>& clips) {
    vesk::P<MovieObjectBdmv> file = vesk::create<MovieObjectBdmv>();
    vesk::P<MovieObjects> objects = file->getMovieObjects();
    if (hasPages) {
        // Objects 0 and 1 are alike, but the index refers to them separately, as first playback
        // and as top menu.
        for (int i = 0; i < 2; ++i) {
            vesk::P<MovieObject> toMenu = movieObject(true);
            toMenu->addCommand(command(kJumpTitle, 1, 0));
            objects->addMovieObject(toMenu);
        }
        vesk::P<MovieObject> playAll = movieObject(false);
        for (const MenuClip& clip : clips)
            if (!clip.background) playAll->addCommand(command(kPlayPlaylistAtMark, playListNumber(clip.name), 0));
        // After the last clip the player returns to the menu. If the disc holds nothing but
        // backgrounds, this jump is the object's only command.
        playAll->addCommand(command(kJumpTitle, 1, 0));
        objects->addMovieObject(playAll);
        // The menu sets register 1983 to the playlist and 1602 to the mark.
        vesk::P<MovieObject> playChosen = movieObject(false);
        // The operands are register numbers, not a playlist and a mark, so the choice is read when
        // the command runs.
        playChosen->addCommand(command(kPlayPlaylistAtMarkRegisters, 1983, 1602));
        playChosen->addCommand(command(kJumpTitle, 1, 0));
        objects->addMovieObject(playChosen);
    } else {
        for (size_t i = 0; i < clips.size(); ++i) {
            vesk::P<MovieObject> play = movieObject(false);
            play->addCommand(command(kPlayPlaylistAtMark, playListNumber(clips[i].name), 0));
            // Clip i is title i + 1, so the next one is title i + 2: with 3 clips, object 0 jumps
            // to title 2, object 1 to title 3, and object 2 has no jump.
            if (i + 1 < clips.size()) play->addCommand(command(kJumpTitle, uint32_t(i + 2), 0));
            objects->addMovieObject(play);
        }
        vesk::P<MovieObject> start = movieObject(false);
        start->addCommand(command(kJumpTitle, 1, 0));
        objects->addMovieObject(start);
    }
    return file;
}

}  // namespace brm::filesystem::bluray
