// Producing from the command line: the request, the description's parts, and the program making a file
// (or refusing a bad request) with nobody at the windows.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "med/production/CommandLineProduction.h"
#include "med/production/FileProduction.h"
#include "med/project/ProjectXml.h"
#include "med/services/Helpers.h"
#include "med_test_support.h"
#include "../../vesk/test/fake_login.h"

namespace {

// Stays empty until main hands it to runInPrivateHome, which stores the fresh private folder here
// before the first test runs. So no static initializer may read it, and a test may use it only
// from its body or fixture. The tests put their own folders below it, and encoding() looks for the
// program's cache under its home folder.
std::filesystem::path g_root;
using med::SProduceRequest;

// Puts a program name in front because parseProduceRequest gets the whole argument list as main
// would see it, while the cases list just what follows the name. The vector comes in by value, so
// the insert leaves the caller's case untouched.
SProduceRequest parse(std::vector<wxString> args) {
    args.insert(args.begin(), "frameloom");
    return med::parseProduceRequest(args);
}

// Each row pairs an argument list with the request it gives. Rows marked not present or not valid
// are checked for these two flags only; their other columns are never compared, so the "o.mp4" in
// the row that has just an output states nothing about r.output.
TEST(CommandLineProduction, ArgumentsBecomeARequestOrItsError) {
    struct Case {
        std::vector<wxString> args;
        bool present, valid;
        // The three file columns hold names as typed. An empty one means that the request leaves
        // that field empty, and a relative one is turned into a full path by fromHere before the
        // comparison.
        const char* output;
        const char* project;
        const char* description;
        const char* profile;
        // The value the request must carry for valid rows. 0.5 stands in the rows that give no
        // -quality, so it is the default; "1" shows that the upper end of the range is still
        // accepted, while "-0.1" and "1,5" are refused.
        double quality;
    } cases[] = {
        {{"-open", "a.flmprj"}, false, true, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj"}, true, true, "o.mp4", "a.flmprj", "", "", 0.5},
        {{"-PRODUCE", "o.mp4", "-Description", "d.xml", "-profile", "med.profile.mp4.normal", "-quality", "0.25"},
         true, true, "o.mp4", "", "d.xml", "med.profile.mp4.normal", 0.25},
        {{"-produce", "o.mp4", "-description", "d.xml", "-quality", "1"}, true, true, "o.mp4", "", "d.xml", "", 1.0},
        {{"-produce"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4"}, true, false, "o.mp4", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-description", "d.xml"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality", "1,5"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality", "-0.1"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-quality"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "-open", "b.flmprj"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "o.mp4", "-open", "a.flmprj", "extra"}, true, false, "", "", "", "", 0.5},
        {{"-produce", "/films/o.mp4", "-open", "../a.flmprj"}, true, true, "/films/o.mp4", "../a.flmprj", "", "", 0.5},
    };
    // Names given relative to the current folder come from there.
    const std::string here = std::filesystem::current_path().string();
    // Gives the path a request should hold for a name typed in the current folder. Empty and
    // absolute names pass unchanged. With the tests run in /work/run, "o.mp4" becomes
    // /work/run/o.mp4 and "../a.flmprj" becomes /work/a.flmprj, because the normalizing takes out
    // the ".." step.
    const auto fromHere = [&here](const char* name) {
        if (!*name || *name == '/') return wxString::FromUTF8(name);
        wxFileName file(wxString::FromUTF8(here + "/" + name));
        file.Normalize(wxPATH_NORM_DOTS);
        return file.GetFullPath();
    };
    for (const Case& c : cases) {
        // The arguments joined by spaces serve only as the trace, so that a failing row shows the
        // command line it stands for.
        wxString line;
        for (const wxString& a : c.args) line += a + " ";
        SCOPED_TRACE(line.utf8_string());
        const SProduceRequest r = parse(c.args);
        EXPECT_EQ(r.present, c.present);
        // A request is valid exactly when it carries no error text. The text is streamed so that
        // an unexpected refusal explains itself in the test's output.
        EXPECT_EQ(r.error.empty(), c.valid) << r.error;
        // A refused or absent request promises nothing about its other fields, so the comparison
        // stops here for those rows.
        if (!c.present || !c.valid) continue;
        EXPECT_EQ(r.output, fromHere(c.output));
        EXPECT_EQ(r.project, fromHere(c.project));
        EXPECT_EQ(r.description, fromHere(c.description));
        EXPECT_EQ(r.profileKey, c.profile);
        EXPECT_DOUBLE_EQ(r.quality, c.quality);
    }
}

// The split gives two separate texts, one for the pictures and one for the sound, and one duration
// for both. Sound that runs on after the last picture therefore lengthens the movie instead of
// being cut.
TEST(CommandLineProduction, TheDescriptionSplitsIntoPicturesAndSoundWithTheLongerLength) {
    med::SDescriptionParts parts;
    wxString error;
    ASSERT_TRUE(med::splitDescription("<infile id=\"x\"><videotracklist id=\"v\" duration=\"9\"><track start=\"0\"/>"
                                      "</videotracklist><audiotracklist id=\"a\" duration=\"12.5\"><track start=\"1\"/>"
                                      "</audiotracklist></infile>",
                                      parts, error))
        << error;
    // The picture list says 9 and the sound list 12.5, so the greater, 12.5, is the length of the
    // whole.
    EXPECT_DOUBLE_EQ(parts.duration, 12.5);
    // The checks go by the list names, which work as markers because neither name occurs inside
    // the other. Each text must hold its own list and nothing of the other one.
    EXPECT_NE(parts.video.Find("videotracklist"), wxNOT_FOUND);
    EXPECT_EQ(parts.video.Find("audiotracklist"), wxNOT_FOUND);
    EXPECT_NE(parts.audio.Find("audiotracklist"), wxNOT_FOUND);
    EXPECT_EQ(parts.audio.Find("videotracklist"), wxNOT_FOUND);

    // Texts that must be refused: nothing at all, XML that is cut off, another root element, sound
    // without pictures, and lengths outside the range. 86401 is one second more than a day (24 x
    // 3600 = 86400), and an infinite length is refused in the sound list as well, even though the
    // picture list beside it is fine.
    for (const char* bad : {"", "<infile", "<project><videotracklist duration=\"3\"/></project>",
                            "<infile><audiotracklist duration=\"3\"/></infile>",
                            "<infile><videotracklist duration=\"0\"/></infile>",
                            // A production that would never end.
                            "<infile><videotracklist duration=\"1e12\"/></infile>",
                            "<infile><videotracklist duration=\"86401\"/></infile>",
                            "<infile><videotracklist duration=\"3\"/><audiotracklist duration=\"inf\"/></infile>"}) {
        // The same error string serves all texts. Without the clearing, the message of the
        // previous refusal would satisfy the check below even if this text were refused without a
        // word.
        error.clear();
        EXPECT_FALSE(med::splitDescription(bad, parts, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The target checks the command line makes before any work, and the free space a movie needs.
TEST(CommandLineProduction, TheTargetIsCheckedAsTheWizardChecksIt) {
    // The folder is named like a movie on purpose: it is the target for the case where the
    // output's name is already taken by a folder. It is also the one entry that may remain here
    // after the checks.
    const std::filesystem::path folder = g_root / "target";
    std::filesystem::create_directories(folder / "movie.mp4");
    const wxString base = wxString::FromUTF8(folder.string());
    // An empty answer means that the target is accepted. The /proc row needs a folder that exists
    // and yet takes no new file even from root, which a plain permission change could not give
    // when the tests run as root.
    const struct {
        wxString output, said;
    } cases[] = {
        {base + "/new.mp4", ""},
        {base + "/missing/new.mp4", "the output's folder does not exist: " + base + "/missing"},
        {base + "/movie.mp4", "the output is a folder: " + base + "/movie.mp4"},
        {"/proc/new.mp4", "the output's folder takes no new file: /proc"},
        {base + "/", "the output is no valid file name: " + base + "/"},
    };
    // Checking whether a folder takes a new file involves creating one there, so the count that
    // follows matters: the folder must hold one entry, the movie.mp4 folder made above, both after
    // accepted and after refused targets.
    for (const auto& c : cases) EXPECT_EQ(med::checkProduceTarget(c.output), c.said) << c.output;
    // The trial file is gone again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    const uint64_t mb = 1024 * 1024;
    // Stands in for the real question to the file system and reports 10 MB for whatever path it is
    // given, so the numbers in the message below do not depend on the disk the tests run on.
    auto freeSpace = [mb](const wxString&) { return 10 * mb; };
    // The limit itself is enough: 10 MB needed with 10 MB free is accepted.
    EXPECT_EQ(med::checkFreeSpace(base + "/new.mp4", 10 * mb, freeSpace), "");
    // 25 MB needed against 10 MB free is refused. The message names the folder, not the file, and
    // gives both sizes in MB with one decimal.
    EXPECT_EQ(med::checkFreeSpace(base + "/new.mp4", 25 * mb, freeSpace),
              "not enough free space in " + base + ": about 25.0 MB are needed, 10.0 MB are free");
    // The function may be null; a need of a single byte is then accepted.
    EXPECT_EQ(med::checkFreeSpace(base + "/new.mp4", 1, nullptr), "");
    // The wizard's estimate with a quarter to spare.
    EXPECT_EQ(med::neededFreeSpace(20 * mb), 25 * mb);
}

// A file the user may not write is not replaced: neither named as the target nor renamed over at the end. Only an
// ordinary user meets it (root writes anything), so the checks run as "nobody".
TEST(CommandLineProduction, AFileTheUserMayNotWriteIsNotReplaced) {
    // Changing a file's owner and taking on another user's identity both need root, so without it
    // the test is skipped rather than failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    namespace fs = std::filesystem;
    // The folder lies below g_root, which mkdtemp created for its owner alone. That is why the
    // mode of g_root has to be opened for the other user further down and closed again afterwards.
    const fs::path folder = g_root / "protected";
    fs::create_directories(folder);
    // Each file holds its own name as content, so at the end the text of kept.mp4 shows whether
    // new.tmp was moved over it.
    for (const char* name : {"kept.mp4", "open.mp4", "new.tmp"}) std::ofstream(folder / name) << name;
    ::chmod((folder / "kept.mp4").c_str(), 0444);
    // The empty name stands for the folder itself. The other user must own it: renaming a file
    // over another needs write permission on the folder, not on the file replaced, so the system
    // would allow the rename. Only the program's own look at the file's mode 0444 can then protect
    // kept.mp4.
    for (const char* name : {"", "kept.mp4", "open.mp4", "new.tmp"})
        ASSERT_EQ(::chown((folder / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0) << name;
    const wxString base = wxString::FromUTF8(folder.string());
    // The test's own root lets the other user pass on to the folder, and only while it runs.
    ::chmod(g_root.c_str(), 0711);
    // The checks run in a child because a process that has given up root cannot get it back. Test
    // failures noted in the child would never reach the parent's results, so the child reports by
    // exit code alone.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group must change first: after setuid the process no longer has the right to change
        // its group. The child leaves with _exit, which skips the exit handlers and buffered
        // output it inherited from the test program.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
        // Each failed check its own exit code.
        if (const wxString said = med::checkProduceTarget(base + "/kept.mp4");
            said != "the output is write-protected; you may not replace it: " + base + "/kept.mp4") {
            // stderr is unbuffered, so the text gets out although _exit flushes nothing.
            std::fprintf(stderr, "%s\n", said.utf8_str().data());
            ::_exit(1);
        }
        // The two counterparts that must be accepted: a file that exists and is writable, and a
        // name not yet taken in a folder the user owns.
        if (!med::checkProduceTarget(base + "/open.mp4").empty() || !med::checkProduceTarget(base + "/new.mp4").empty())
            ::_exit(2);
        // An empty return means that the file was replaced, so here an empty return is the
        // failure. This is the second barrier, at the end of a production, for a target that
        // passed the first check or became protected in the meantime.
        if (med::replaceWithEncodedFile(base + "/new.tmp", base + "/kept.mp4").empty()) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    // The parent waits before it takes the folder's mode back to 0700; closing it earlier would
    // lock the child out in the middle of its checks. The assertion on the result comes after the
    // chmod, so that a failed wait does not leave the root folder open.
    const pid_t ended = ::waitpid(pid, &status, 0);
    ::chmod(g_root.c_str(), 0700);
    ASSERT_EQ(ended, pid);
    // Exit codes: 1 for the protected file accepted or described in other words, 2 for a writable
    // target refused, 3 for the protected file replaced, 10 when the change of user failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream kept(folder / "kept.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept.mp4");
    // A refused replacement leaves the encoded file where it was.
    EXPECT_TRUE(fs::exists(folder / "new.tmp"));
}

// An output is one of the inputs when it is the same file, by any name: a link, a hard link. A description names
// its files as the disc engine reads them: "file://" addresses with escapes, or plain absolute paths.
TEST(CommandLineProduction, AnOutputThatIsAnInputIsNamedByWhatItIs) {
    namespace fs = std::filesystem;
    const fs::path folder = g_root / "inputs";
    fs::create_directories(folder);
    for (const char* name : {"show.flmprj", "p.jpg", "c.mp4", "m.mp3", "credits 1.png", "back.png", "other.mp4",
                             "clip.mp4", "song.mp3"})
        std::ofstream(folder / name) << name;
    // Three other names for the comparison: a symbolic link to the project, a second hard link to
    // the clip, and a link whose target does not exist. The last one leads to no file at all and
    // so can equal no input.
    fs::create_symlink(folder / "show.flmprj", folder / "link.mp4");
    fs::create_hard_link(folder / "c.mp4", folder / "hard.mp4");
    fs::create_symlink(folder / "missing", folder / "dangling.mp4");
    // Collects the inputs of one run from several sources: the project's own path set directly,
    // then the files a description names, then those the project text names. The add functions
    // extend the same object.
    med::SProductionInputs inputs;
    inputs.project = wxString::FromUTF8((folder / "show.flmprj").string());
    const wxString at = wxString::FromUTF8(folder.string());
    // The description carries each way of naming a file: a uri element's value, a video source, an
    // address with the escape "%20" that must become a space, a string element with a plain path,
    // and an audio source with a plain path.
    med::addDescriptionInputs(
        "<infile><videotracklist><track><filter src=\"kenburns/x.filter\"><uri name=\"first\" value=\"file://" + at +
            "/p.jpg\"/></filter></track><track><video src=\"file://" + at + "/c.mp4\"/></track><track><filter "
            "src=\"credits\"><uri name=\"attachments\" value=\"file://" + at + "/credits%201.png\"/><string "
            "name=\"imagepath\">" + at + "/back.png</string></filter></track></videotracklist><audiotracklist><track>"
            "<audio src=\"" + at + "/m.mp3\"/></track></audiotracklist></infile>",
        inputs);
    // The editor's own text of the project names every item's file, also those the movie leaves out.
    med::addProjectTextInputs("<divadavidav><tracks><video filename=\"file://" + at + "/clip.mp4\"/></tracks><musicitems>"
                              "<music filename=\"file://" + at + "/song.mp3\"/></musicitems></divadavidav>",
                              inputs);
    const wxString base = wxString::FromUTF8(folder.string());
    // The answer names the input as the project knows it, not the output as typed: link.mp4 is
    // reported as show.flmprj and hard.mp4 as c.mp4. Comparing the path texts could not find
    // either of them.
    const struct {
        const char* output;
        wxString said;
    } cases[] = {
        {"show.flmprj", "the output is the project file: " + base + "/show.flmprj"},
        {"link.mp4", "the output is the project file: " + base + "/show.flmprj"},
        {"p.jpg", "the output is a picture of the project: " + base + "/p.jpg"},
        {"credits 1.png", "the output is a picture of the project: " + base + "/credits 1.png"},
        {"back.png", "the output is a picture of the project: " + base + "/back.png"},
        {"hard.mp4", "the output is a clip of the project: " + base + "/c.mp4"},
        {"m.mp3", "the output is a sound of the project: " + base + "/m.mp3"},
        {"clip.mp4", "the output is a clip of the project: " + base + "/clip.mp4"},
        {"song.mp3", "the output is a sound of the project: " + base + "/song.mp3"},
        {"other.mp4", ""},
        {"new.mp4", ""},
        {"dangling.mp4", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(med::outputIsAnInput(base + "/" + c.output, inputs), c.said) << c.output;
    // A fresh object with nothing but the description set. The file is other.mp4, which was no
    // input in the table above, so the answer can come only from this field.
    med::SProductionInputs description;
    description.description = base + "/other.mp4";
    EXPECT_EQ(med::outputIsAnInput(base + "/other.mp4", description), "the output is the description: " + base + "/other.mp4");
}

// What a description's movie goes without: each file under its sentence, the missing ones before the silent.
TEST(CommandLineProduction, ADescriptionsMissingFilesAndSilentSongsAreNamed) {
    namespace fs = std::filesystem;
    const fs::path folder = g_root / "described";
    fs::create_directories(folder);
    // The files hold only their names, no real picture or sound. That is enough, because the
    // function under test asks the callback below whether a file gives sound.
    for (const char* name : {"p.jpg", "song.mp3", "noise.mp3"}) std::ofstream(folder / name) << name;
    const auto at = [&folder](const char* name) { return wxString::FromUTF8((folder / name).string()); };
    const wxString missing = "Some files of the description were not found. The movie is made without them:\n";
    const wxString silent = "Some music files of the description could not be read: they hold no sound the program "
                            "can play, or you may not read them. The movie is made without them:\n";
    // The expected text is built as the function lays it out: the sentence with its line end, then
    // an empty line, then one file on each line. When both parts occur, an empty line parts them.
    // Missing pictures come before missing sounds, and a folder under a picture's name counts as
    // not found.
    const struct {
        const char* name;
        std::vector<wxString> pictures, sounds;
        wxString said;
    } cases[] = {
        {"all there", {at("p.jpg")}, {at("song.mp3")}, ""},
        {"nothing named", {}, {}, ""},
        {"a song of noise", {at("p.jpg")}, {at("song.mp3"), at("noise.mp3")}, silent + "\n" + at("noise.mp3")},
        {"a picture and a song not there", {at("gone.jpg")}, {at("gone.mp3"), at("song.mp3")},
         missing + "\n" + at("gone.jpg") + "\n" + at("gone.mp3")},
        {"missing and silent", {at("p.jpg")}, {at("noise.mp3"), at("gone.mp3")},
         missing + "\n" + at("gone.mp3") + "\n\n" + silent + "\n" + at("noise.mp3")},
        {"a folder where a picture was", {wxString::FromUTF8(folder.string())}, {},
         missing + "\n" + wxString::FromUTF8(folder.string())},
    };
    // Decides by name alone, so no decoder is involved. Files that do not exist must not turn up
    // in this second part: gone.mp3 would pass as sounding here, and is expected only among the
    // missing.
    const auto givesSound = [](const wxString& file) { return !file.EndsWith("noise.mp3"); };
    for (const auto& c : cases) {
        med::SProductionInputs inputs;
        inputs.pictures = c.pictures;
        inputs.sounds = c.sounds;
        EXPECT_EQ(med::describeMissingInputs(inputs, givesSound), c.said) << c.name;
    }
}

// Pictures that are there but cannot be read, and effects whose path leaves the effect folders, are named too.
TEST(CommandLineProduction, ADescriptionsUnreadablePicturesAndOutsideEffectsAreNamed) {
    namespace fs = std::filesystem;
    // secret.jpg is an ordinary readable file. It counts as unreadable only because the callback
    // further down says so, which keeps the test independent of the user it runs as.
    const fs::path folder = g_root / "unusable";
    fs::create_directories(folder);
    for (const char* name : {"p.jpg", "secret.jpg"}) std::ofstream(folder / name) << name;
    const auto at = [&folder](const char* name) { return wxString::FromUTF8((folder / name).string()); };
    const auto uri = [&folder](const char* name) { return "file://" + (folder / name).string(); };
    // Builds one track of a description around a picture. The effect path defaults to one that
    // must not be complained of, so a case can vary the picture and the effect separately.
    const auto picture = [&uri](const char* name, const char* src = "kenburns/transition_kenburns.m3danim") {
        return std::string("<track><filter src=\"") + src + "\"><uri name=\"first\" value=\"" + uri(name) +
               "\"/></filter></track>";
    };
    const wxString unreadable = "Some pictures of the description could not be read: they are no pictures, or you may "
                                "not read them. The movie is made without them:\n";
    const wxString outside = "Some effects of the description name files outside the program's effect folders: those "
                             "files are not read, and an effect the program does not know by that name is left out:\n";
    const struct {
        const char* name;
        std::string tracks;
        wxString said;
    } cases[] = {
        {"readable pictures, shipped effects", picture("p.jpg") + picture("p.jpg", "fade"), ""},
        {"a picture not there is the missing files' part", picture("gone.jpg"), ""},
        {"a picture it may not read, named once", picture("secret.jpg") + picture("secret.jpg") + picture("p.jpg"),
         unreadable + "\n" + at("secret.jpg")},
        {"effects outside the folders",
         picture("p.jpg", "../../tmp/filter_sepia.m3danim") + picture("p.jpg", "/etc/filter_x.filter") +
             picture("p.jpg", "file:///opt/effects/mine.filter") + picture("p.jpg", "odd/..hidden/filter_y.filter"),
         outside + "\n../../tmp/filter_sepia.m3danim\n/etc/filter_x.filter"},
        {"both", picture("secret.jpg", "/x/y.m3danim"), unreadable + "\n" + at("secret.jpg") + "\n\n" + outside + "\n/x/y.m3danim"},
    };
    // Only secret.jpg fails to read as a picture. gone.jpg would pass here, yet it is expected in
    // neither part, since files that are not there belong to the sentence about missing files.
    const auto readsAsPicture = [](const wxString& file) { return !file.EndsWith("secret.jpg"); };
    for (const auto& c : cases) {
        const wxString text = wxString::FromUTF8("<infile><videotracklist duration=\"2\">" + c.tracks + "</videotracklist></infile>");
        EXPECT_EQ(med::describeUnusableDescriptionParts(text, readsAsPicture), c.said) << c.name;
    }
}

TEST(CommandLineProduction, AFolderADiscWouldReplaceIsRefusedWhenItHoldsAnInput) {
    namespace fs = std::filesystem;
    // Making a disc replaces whole folders, so any input inside such a folder would be lost with
    // it. This test covers the search for one.
    const fs::path root = g_root / "discs";
    // VIDEO_TS2 begins with the same letters as VIDEO_TS. A comparison of path texts without
    // regard to the separator would take its picture for one inside VIDEO_TS.
    for (const char* folder : {"VIDEO_TS/photos", "VIDEO_TS2", "BDMV", "elsewhere"}) fs::create_directories(root / folder);
    std::ofstream(root / "VIDEO_TS/photos/p.jpg") << "p";
    std::ofstream(root / "VIDEO_TS2/q.jpg") << "q";
    std::ofstream(root / "elsewhere/m.mp3") << "m";
    std::ofstream(root / "show.flmprj") << "<divadavidav/>";
    // A link elsewhere that leads into the folder, and one inside it that leads out; a missing folder holds nothing.
    fs::create_symlink(root / "VIDEO_TS/photos/p.jpg", root / "elsewhere/link.jpg");
    // Here only the link would go with the folder and the song itself would stay, so the BDMV case
    // expects no find. The link made before it works the other way round: it stands outside, but
    // the file it leads to is inside.
    fs::create_symlink(root / "elsewhere/m.mp3", root / "BDMV/m.mp3");
    const auto at = [&root](const char* name) { return wxString::FromUTF8((root / name).string()); };
    // The found file is reported as the inputs name it: elsewhere/link.jpg, not the photo in
    // VIDEO_TS that the link leads to. CERTIFICATE and missing are never created, so nothing can
    // lie in them.
    const struct {
        const char* folder;
        std::vector<wxString> pictures, sounds;
        med::SInputOfOutput::Kind kind;
        const char* file;
    } cases[] = {
        {"VIDEO_TS", {at("VIDEO_TS/photos/p.jpg")}, {}, med::SInputOfOutput::kPicture, "VIDEO_TS/photos/p.jpg"},
        {"VIDEO_TS", {at("elsewhere/link.jpg")}, {}, med::SInputOfOutput::kPicture, "elsewhere/link.jpg"},
        {"VIDEO_TS", {at("VIDEO_TS2/q.jpg")}, {}, med::SInputOfOutput::kNone, ""},
        {"BDMV", {}, {at("BDMV/m.mp3")}, med::SInputOfOutput::kNone, ""},
        {"CERTIFICATE", {at("VIDEO_TS/photos/p.jpg")}, {}, med::SInputOfOutput::kNone, ""},
        {"elsewhere", {}, {at("elsewhere/m.mp3")}, med::SInputOfOutput::kSound, "elsewhere/m.mp3"},
        {"missing", {at("VIDEO_TS/photos/p.jpg")}, {}, med::SInputOfOutput::kNone, ""},
    };
    for (const auto& c : cases) {
        med::SProductionInputs inputs;
        // The project is set in each case but lies directly in the root, outside all the folders
        // asked about, so it must never be the one found.
        inputs.project = at("show.flmprj");
        inputs.pictures = c.pictures;
        inputs.sounds = c.sounds;
        const med::SInputOfOutput found = med::inputInsideFolder(at(c.folder), inputs);
        EXPECT_EQ(found.kind, c.kind) << c.folder;
        // Uses the kind as a condition, which relies on kNone being zero. With no find the file
        // must be empty, not the root folder that at("") would give.
        EXPECT_EQ(found.file, c.kind ? at(c.file) : wxString()) << c.folder;
    }
}

// The program itself, in the test's private home.
class ProgramProduces : public ::testing::Test {
protected:
    // Each test gets a new folder for its inputs, its movies and the program's output. mkdtemp
    // writes the final name into the pattern's own buffer, so the string holds the real path
    // afterwards. A failure here keeps the test's body from running.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "med_produce_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // Problems while removing are swallowed: an exception from here would add a failure that
        // has nothing to do with what the test checked.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The exit code of frameloom with these arguments; shell runs before it (limits, traps).
    int frameloom(const std::string& args, const std::string& shell = "") {
        // system() gives a wait status, not an exit code. A run ended by a signal becomes -1,
        // which equals none of the codes the tests expect, so a crash cannot pass for a refusal.
        const int status = std::system(programCommand(args, shell).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // exec makes the program take the shell's place and keep its process id. Without it, the id
    // from start() would be the shell's: signals would miss the program, and childNamed would not
    // find its encoder. The text in shell stands directly before exec, so it must end in a
    // separator, or be variable assignments followed by a space. Each run truncates out.txt, so it
    // holds the latest run alone.
    std::string programCommand(const std::string& args, const std::string& shell = "") const {
        return shell + "exec '" + std::string(MED_BIN_DIR) + "/frameloom' " + args + " > '" + (folder / "out.txt").string() +
               "' 2>&1";
    }
    // frameloom started in the background: its process id.
    pid_t start(const std::string& args, const std::string& shell = "") {
        // Built before the fork, so the child has nothing left to do but exec. Exit code 127 is
        // the one a shell gives for a command it cannot start.
        const std::string command = programCommand(args, shell);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The caller has to collect the process with waitpid.
        return pid;
    }
    // Both streams of the latest run, as text. While a background run is still going, this is what
    // it has written so far.
    std::string said() { return output("cat '" + (folder / "out.txt").string() + "'"); }
    // The program speaks the language of the run's locale.
    static std::string inLanguage(const std::string& english, const std::string& german) {
        // Looks at LC_ALL alone: "de_DE.UTF-8" selects the German text; any value that does not
        // begin with "de", or none at all, selects the English one. Expectations that pass through
        // here hold under both languages.
        const char* locale = std::getenv("LC_ALL");
        return locale && std::string(locale).rfind("de", 0) == 0 ? german : english;
    }
    // Reads to the end of the stream without asking for the size first, which files in /proc
    // report as 0. A file that cannot be opened gives an empty string, so a caller for whom that
    // differs from an empty file must check that it exists.
    static std::string bytesOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Polls what the program shows, up to a bound far above any run's length.
    static bool waitFor(const std::function<bool()>& condition) {
        // 6000 rounds of 20 ms make at least 120 seconds. The condition is asked before the first
        // sleep, so one that already holds costs no time.
        for (int round = 0; round < 6000; ++round) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The encoder slave working for that program, 0 when none.
    static pid_t slaveOf(pid_t program) { return childNamed(program, "mge_slv_kmf2"); }
    // The slave of that encoder that writes its picture stream, 0 when none.
    static pid_t pictureWriterOf(pid_t encoder) {
        // Goes through the encoder's slaves one after the other, passing the last one found as the
        // place to go on from, and picks the one that has the picture stream open. Links in
        // /proc/<pid>/fd show the path of each open file. Error codes are used in place of
        // exceptions because a process can end while it is being looked at.
        for (pid_t writer = 0; (writer = childNamed(encoder, "kmf2_slave", writer)) > 0;) {
            std::error_code ec;
            for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(writer) + "/fd", ec);
                 !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
                if (std::filesystem::read_symlink(it->path(), ec).filename().string() == "video0.264") return writer;
        }
        return 0;
    }
    // A process of that name started by parent (its first argument), the first after the one given.
    static pid_t childNamed(pid_t parent, const std::string& wanted, pid_t after = 0) {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            // The arguments in /proc/<pid>/cmdline are separated by zero bytes. Entries of /proc
            // that are no processes have no such file and read as empty, which the check on the
            // first zero byte filters out.
            const std::string cmdline = bytesOf(it->path() / "cmdline");
            const size_t first = cmdline.find('\0');
            if (first == std::string::npos) continue;
            const std::string name = std::filesystem::path(cmdline.substr(0, first)).filename().string();
            // The zero byte belongs to the compared text: without it, a search for parent 12 would
            // also match a process whose first argument is 123.
            const std::string parentArgument = std::to_string(parent) + '\0';
            const pid_t pid = pid_t(std::atol(it->path().filename().c_str()));
            // The slaves carry their parent's process id as first argument, and that is what ties
            // them to it here. The listing of /proc runs by rising process id, so "greater than
            // after" lets a caller step through all matches by passing the previous result.
            if (name == wanted && pid > after && cmdline.compare(first + 1, parentArgument.size(), parentArgument) == 0)
                return pid;
        }
        return 0;
    }
    // A stream of the encoding has reached its work folder in the private cache.
    static bool encoding() {
        // Used to time the kills: true as soon as a picture stream with content exists below the
        // private cache. While the cache folder does not exist yet, the walk ends at once with
        // false. The walk spans the whole cache and does not tell one run from another.
        std::error_code ec;
        const std::filesystem::path cache = g_root / "home/.cache/frameloom";
        for (auto it = std::filesystem::recursive_directory_iterator(cache, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // A separate error code for the file's own checks, since a stream may vanish between
            // the listing and the question for its size. Such a file counts as not there and the
            // walk goes on.
            std::error_code ignored;
            if (it->path().filename().string().rfind("video0.", 0) == 0 && it->is_regular_file(ignored) &&
                it->file_size(ignored) > 0)
                return true;
        }
        return false;
    }
    // What stands in the folder beside the movie of that name: none of a production's own files.
    std::vector<std::string> siblingsOf(const std::string& name) const {
        // A production's own files are hidden ones named after the target: for "movie" everything
        // beginning with ".movie" is listed. The finished movie.mp4 has no leading dot and is
        // never among them.
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("." + name, 0) == 0) found.push_back(entry.path().filename());
        return found;
    }
    // Returns what the command writes to standard output; its exit code is dropped, so a command
    // whose code matters has to print it. The text is appended by count, not as a C string,
    // because some callers fetch raw picture bytes that contain zeros.
    static std::string output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            ::pclose(pipe);
        }
        return text;
    }
    // The movie's loudest sound in dB, as ffmpeg measures it.
    static std::string loudest(const std::string& movie) {
        // volumedetect reports through ffmpeg's log, so the level must be "info" and stderr must
        // be joined to the pipe. From "max_volume: -12.3 dB" sed keeps "-12.3". A movie without a
        // sound track gives an empty string, which callers rule out first because std::stod throws
        // on it.
        return output("ffmpeg -v info -nostdin -i '" + movie +
                      "' -vn -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \\(.*\\) dB/\\1/p'");
    }
    // A picture with a pan-and-zoom move and music under it, as the editor writes them.
    std::string makeShow(int seconds = 3) {
        // One number drives the length of the song, the picture and both track lists, so picture
        // and sound end together. The files are always p.jpg, m.mp3 and show.xml in the test's
        // folder, and several tests rely on these names.
        const std::string d = std::to_string(seconds);
        const std::string picture = (folder / "p.jpg").string(), music = (folder / "m.mp3").string();
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in
        // a function that returns a string.
        EXPECT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=800x600 -frames:v 1 '" + picture +
                               "' && ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:sample_rate=44100:d=" + d + " -ac 2 "
                               "-c:a libmp3lame -b:a 192k '" + music + "'")
                                  .c_str()),
                  0);
        const std::string show = (folder / "show.xml").string();
        // The stream is a temporary that is closed at the end of the statement, so the file is
        // complete on disk before the program is started on it.
        std::ofstream(show)
            << "<infile id=\"cli\"><videotracklist id=\"v\" duration=\"" << d << "\"><track start=\"0\" duration=\""
            << d << "\" index=\"-100000\" enabled=\"1\"><filter duration=\"" << d << "\" src=\"kenburns/transition_kenburns.m3danim\">"
               "<uri name=\"first\" value=\"file://" << picture << "\"/><string name=\"color\" value=\"#000000\"/>"
               "<float name=\"startx\" value=\"0\"/><float name=\"starty\" value=\"0\"/><float name=\"startz\" "
               "value=\"0\"/><float name=\"endx\" value=\"0.1\"/><float name=\"endy\" value=\"0.1\"/><float "
               "name=\"endz\" value=\"0.2\"/></filter></track></videotracklist><audiotracklist id=\"a\" "
               "duration=\"" << d << "\"><track duration=\"" << d << "\" start=\"0\" index=\"0\" enabled=\"1\"><audio "
               "duration=\"" << d << "\" "
               "starttime=\"0\" volumefactor=\"1\" fade-in=\"1\" fade-out=\"1\" src=\"file://" << music
            << "\"/></track></audiotracklist></infile>";
        return show;
    }
    // The show's photo and song as a project the editor saved, beside them; its path.
    std::string makeShowProject() {
        // Called for the picture and the song; show.xml is written along with them, so a test
        // using the project can also produce from the description. Both songs last the default 3
        // seconds, which the project text repeats.
        makeShow();
        const std::string project = (folder / "show.flmprj").string();
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" version=\"3\">"
                                  "<tracks><picture filename=\"file://" << (folder / "p.jpg").string()
                               << "\" duration=\"3.000000\" index=\"0\" autoresizable=\"false\"/></tracks><musicitems>"
                                  "<music filename=\"file://" << (folder / "m.mp3").string()
                               << "\" fromPosition=\"0.000000\" duration=\"3.000000\" index=\"1\" volumeFactor=\"1.000000\"/>"
                                  "</musicitems><display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                                  "name=\"T\"/></divadavidav>";
        return project;
    }
    std::filesystem::path folder;
};

TEST_F(ProgramProduces, AVideoFileOfTheDescriptionWithItsSoundAtTheProfilesRate) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    // Quality 1 is the upper end of the range, and the profile is named outright, so the sizes and
    // codecs expected below do not hang on the defaults.
    ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + show +
                        "' -profile med.profile.mp4.normal -quality 1"),
              0)
        << output("cat '" + (folder / "out.txt").string() + "'");
    const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
    // ffprobe ends its line with a line break, which is part of the comparison. A second picture
    // stream would add a second line and fail it.
    EXPECT_EQ(output(probe + "v:0 -show_entries stream=codec_name,width,height"), "h264,720,404\n");
    EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
    // The profile's 192 kbit/s, not the encoder's least.
    const std::string rate = output(probe + "a:0 -show_entries stream=bit_rate");
    ASSERT_FALSE(rate.empty());
    // The limit of 150000 lies well below the 192000 wanted, because the encoder's average rate
    // varies with the sound.
    EXPECT_GT(std::stod(rate), 150000.0) << rate;
    const double length = std::stod(output("ffprobe -v error -of csv=p=0 -show_entries format=duration '" + movie + "'"));
    // A tenth of a second allows for the container's length being rounded up to whole picture
    // frames and sound packets.
    EXPECT_NEAR(length, 3.0, 0.1);
}

// The machine stays awake while the command line makes the movie: the sleep lock is held during the run.
TEST_F(ProgramProduces, TheMachineIsKeptAwakeWhileTheMovieIsMade) {
    // A login service of the test's own on a private bus. It records the requests, so the test
    // neither needs nor touches the machine's real one.
    vesk::test::CFakeLogin login;
    if (login.address().empty()) GTEST_SKIP() << "dbus-daemon could not start a bus";
    ASSERT_TRUE(login.serving());
    const std::string show = makeShow();
    const std::string movie = (folder / "awake.mp4").string();
    // The bus address is given as an assignment in front of exec, so it reaches this run alone and
    // not the test program's own environment.
    const pid_t pid = start("-produce '" + movie + "' -description '" + show + "' -profile med.profile.mp4.normal",
                            "DBUS_SYSTEM_BUS_ADDRESS='" + login.address() + "' ");
    ASSERT_GT(pid, 0);
    bool heldWhileRunning = false;
    int status = 0;
    // The lock has to be observed while the program is alive; after its end it is released. So the
    // loop alternates between collecting the process without waiting and looking at the lock,
    // every 20 ms.
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        // The first request is looked up only once there is one, so that index 0 exists.
        if (!login.asked().empty() && login.held(0)) heldWhileRunning = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << said();
    // Exactly one request, for sleep in the mode that blocks it. A second request during the same
    // run would fail here as well.
    EXPECT_EQ(login.asked(), (std::vector<std::string>{"sleep block"}));
    EXPECT_TRUE(heldWhileRunning) << "no lock was held while the movie was made";
    EXPECT_TRUE(std::filesystem::exists(movie));
}

// A description without sound gives a movie with a silent track, as a project without music does.
TEST_F(ProgramProduces, ADescriptionWithoutSoundGivesASilentMovie) {
    std::ifstream in(makeShow());
    std::string show((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts from the start of the sound list up to the closing root tag, so the text stays
    // well-formed and the loop can insert its variants at the same place.
    show.erase(show.find("<audiotracklist"), show.find("</infile>") - show.find("<audiotracklist"));
    const std::string movie = (folder / "silent.mp4").string();
    // Four ways to say that there is no sound: no list, an empty list of length 0, a list with a
    // length but no tracks, and a track of length 0 whose source is the word "silent" and not a
    // file.
    for (const std::string sound : {"", "<audiotracklist id=\"a\" duration=\"0\"/>",
                                    "<audiotracklist id=\"a\" duration=\"3\"></audiotracklist>",
                                    "<audiotracklist id=\"a\" duration=\"0\"><track duration=\"0\" start=\"0\" "
                                    "index=\"0\" enabled=\"1\"><audio duration=\"0\" starttime=\"0\" "
                                    "volumefactor=\"1\" src=\"silent\"/></track></audiotracklist>"}) {
        SCOPED_TRACE(sound.empty() ? "no sound list" : sound);
        std::string described = show;
        described.insert(described.find("</infile>"), sound);
        const std::string silent = (folder / "silent.xml").string();
        std::ofstream(silent) << described;
        // Takes away the movie of the previous variant, which could otherwise be measured in place
        // of one that was never made.
        std::filesystem::remove(movie);
        ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + silent + "' -profile med.profile.mp4.normal"),
                  0)
            << said();
        EXPECT_EQ(
            output("ffprobe -v error -of csv=p=0 -select_streams a:0 -show_entries stream=codec_name '" + movie + "'"),
            "aac\n");
        const std::string level = loudest(movie);
        ASSERT_FALSE(level.empty());
        // The limit is not absolute silence, because the sound has been through a lossy encoder.
        // -80 dB is far below the -40 dB that other tests demand of audible music.
        EXPECT_LT(std::stod(level), -80.0) << level;
    }
}

// A description's song that is not there, or is there but gives no sound (random bytes), and a picture that is
// not there: the movie is made without them as before, and the run names each.
TEST_F(ProgramProduces, ADescriptionsMissingFilesAndSilentSongsAreNamedAndTheMovieMade) {
    std::ifstream in(makeShow());
    const std::string show((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mp3 = (folder / "m.mp3").string(), picture = (folder / "p.jpg").string();
    const std::string noise = (folder / "noise.mp3").string(), gone = (folder / "gone.mp3").string(),
                      gonePicture = (folder / "gone.jpg").string();
    {
        std::ofstream out(noise, std::ios::binary);
        // A fixed seed, so the same bytes come out in each run: a random set that happened to
        // decode as sound would make the test fail now and then. The braces close the file before
        // the program reads it.
        std::mt19937 bytes(7);
        for (int i = 0; i < 200000; ++i) out.put(char(bytes() & 0xFF));
    }
    const std::string missing = inLanguage("Some files of the description were not found. The movie is made without them:",
                                           "Einige Dateien der Beschreibung wurden nicht gefunden. Der Film wird ohne "
                                           "sie erstellt:");
    const std::string silent = inLanguage(
        "Some music files of the description could not be read: they hold no sound the program can play, or you may "
        "not read them. The movie is made without them:",
        "Einige Musikdateien der Beschreibung konnten nicht gelesen werden: Sie enthalten keinen Ton, den das Programm "
        "abspielen kann, oder Sie dürfen sie nicht lesen. Der Film wird ohne sie erstellt:");
    const std::string words = (folder / "words.jpg").string();
    std::ofstream(words) << "these are words, no picture\n";
    const std::string unreadable = inLanguage(
        "Some pictures of the description could not be read: they are no pictures, or you may not read them. The "
        "movie is made without them:",
        "Einige Bilder der Beschreibung konnten nicht gelesen werden: Sie sind keine Bilder, oder Sie dürfen sie "
        "nicht lesen. Der Film wird ohne sie erstellt:");
    const std::string outside = inLanguage(
        "Some effects of the description name files outside the program's effect folders: those files are not read, "
        "and an effect the program does not know by that name is left out:",
        "Einige Effekte der Beschreibung nennen Dateien außerhalb der Effektordner des Programms: Diese Dateien "
        "werden nicht gelesen, und ein Effekt, den das Programm unter diesem Namen nicht kennt, wird weggelassen:");
    const std::string kenburns = "kenburns/transition_kenburns.m3danim", escaped = "../../tmp/filter_sepia.m3danim";
    // The said column holds the whole message from the program's name to the last line end. The
    // empty text in the last row is a check of its own, not a gap: a description with nothing
    // wrong must leave the output empty.
    const struct {
        const char* name;
        std::string song, picture, said, effect;
    } cases[] = {
        {"a song of random bytes", noise, picture, "frameloom: " + silent + "\n\n" + noise + "\n", ""},
        {"a song not there", gone, picture, "frameloom: " + missing + "\n\n" + gone + "\n", ""},
        {"a picture not there", mp3, gonePicture, "frameloom: " + missing + "\n\n" + gonePicture + "\n", ""},
        {"a picture that is words", mp3, words, "frameloom: " + unreadable + "\n\n" + words + "\n", ""},
        {"an effect outside the folders", mp3, picture, "frameloom: " + outside + "\n\n" + escaped + "\n", escaped},
        {"all there", mp3, picture, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins again from the intact description and swaps in its own song, picture
        // and effect, so one case's damage does not carry over into the next.
        std::string described = show;
        described.replace(described.find(mp3), mp3.size(), c.song);
        described.replace(described.find(picture), picture.size(), c.picture);
        if (!c.effect.empty()) described.replace(described.find(kenburns), kenburns.size(), c.effect);
        const std::string description = (folder / "described.xml").string(), movie = (folder / "described.mp4").string();
        std::ofstream(description) << described;
        std::filesystem::remove(movie);
        ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + description + "' -profile med.profile.mp4.normal"),
                  0)
            << said();
        // With nothing to report, not a single character may be printed. In the other cases the
        // message is searched for, so further lines around it would be tolerated.
        if (c.said.empty())
            EXPECT_EQ(said(), "");
        else
            EXPECT_NE(said().find(c.said), std::string::npos) << said();
        const double length = std::stod(output("ffprobe -v error -of csv=p=0 -show_entries format=duration '" + movie + "'"));
        // The length stays 3 seconds even when the only picture or the only song is left out; the
        // part that cannot be used keeps its place in time.
        EXPECT_NEAR(length, 3.0, 0.1);
    }
}

// Music ripped from discs, in raw DTS and TrueHD files, sounds in the movie as any song does.
TEST_F(ProgramProduces, DTSAndTrueHDMusicSoundsInTheMovie) {
    std::ifstream in(makeShow());
    const std::string show((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Pairs a file name with the ffmpeg encoder that writes that format. "-strict -2" is needed
    // because ffmpeg counts these encoders as experimental and refuses them otherwise.
    for (const auto& [file, encoder] : {std::pair{"m.dts", "dca"}, std::pair{"m.thd", "truehd"}}) {
        SCOPED_TRACE(file);
        const std::string music = (folder / file).string(), movie = (folder / (std::string(file) + ".mp4")).string();
        ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:sample_rate=48000:d=3 -ac 6 -c:a " +
                               std::string(encoder) + " -strict -2 '" + music + "'").c_str()),
                  0);
        std::string described = show;
        const std::string mp3 = (folder / "m.mp3").string();
        described.replace(described.find(mp3), mp3.size(), music);
        const std::string description = (folder / (std::string(file) + ".xml")).string();
        std::ofstream(description) << described;
        ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + description + "' -profile med.profile.mp4.normal"), 0)
            << output("cat '" + (folder / "out.txt").string() + "'");
        // Sounding in the movie, the song is not called unreadable either.
        EXPECT_EQ(said().find(music), std::string::npos) << said();
        const std::string level = loudest(movie);
        ASSERT_FALSE(level.empty());
        // Above -40 dB means that the tone is really heard. A song left out would give a silent
        // track, which the silent-movie test puts below -80 dB, so the two outcomes cannot be
        // confused.
        EXPECT_GT(std::stod(level), -40.0) << level;
    }
    // A song faster than the mix takes is left out, and named.
    const std::string fast = (folder / "fast.wav").string(), movie = (folder / "fast.mp4").string();
    // 800000 samples a second are a valid WAV file that ffmpeg writes without complaint, so what
    // is tested is the program's own limit and not a damaged file.
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:sample_rate=800000:d=3 -c:a pcm_s16le '" +
                           fast + "'").c_str()),
              0);
    std::string described = show;
    const std::string mp3 = (folder / "m.mp3").string();
    described.replace(described.find(mp3), mp3.size(), fast);
    const std::string description = (folder / "fast.xml").string();
    std::ofstream(description) << described;
    ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + description + "' -profile med.profile.mp4.normal"), 0)
        << said();
    // The run still ends with 0; that the song is missing can be told only from this message.
    EXPECT_NE(said().find(fast), std::string::npos) << said();
}

TEST_F(ProgramProduces, AVideoFileOfAProjectAsTheEditorOpensIt) {
    const std::string project = makeShowProject();
    const std::string movie = (folder / "project.mp4").string();
    // The same profile as for the description, so the size and the codecs must come out the same
    // by both ways in.
    ASSERT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "' -profile med.profile.mp4.normal"), 0)
        << output("cat '" + (folder / "out.txt").string() + "'");
    const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
    EXPECT_EQ(output(probe + "v:0 -show_entries stream=codec_name,width,height"), "h264,720,404\n");
    EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
}

// A clip is left out of a produced movie and its time shows black: a project of a clip alone gives black
// frames of the clip's length, with the music under it.
TEST_F(ProgramProduces, AProjectOfAClipAloneGivesBlackFramesOfItsLengthWithItsMusic) {
    // Called only for the song m.mp3 that it leaves in the folder; its description is not used
    // here.
    makeShow();
    const std::string clip = (folder / "clip.mp4").string();
    // The clip has a bright test picture and a tone of its own. So if any part of it got into the
    // movie, either the darkness check or the silence check would notice.
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=2 -f lavfi -i "
                           "sine=f=330:d=2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" + clip + "'")
                              .c_str()),
              0);
    for (const bool music : {true, false}) {
        SCOPED_TRACE(music ? "with music" : "without music");
        const std::string project = (folder / "clip.flmprj").string();
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" "
                                  "version=\"3\"><tracks><video filename=\"file://" << clip
                               << "\" index=\"0\" starttime=\"0.000000\" duration=\"2.000000\"/></tracks>"
                               << (music ? "<musicitems><music filename=\"file://" + (folder / "m.mp3").string() +
                                               "\" fromPosition=\"0.000000\" duration=\"2.000000\" index=\"1\" "
                                               "volumeFactor=\"1.000000\"/></musicitems>"
                                         : std::string())
                               << "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                                  "name=\"T\"/></divadavidav>";
        const std::string movie = (folder / "clip-movie.mp4").string();
        std::filesystem::remove(movie);
        ASSERT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "' -profile med.profile.mp4.normal"), 0)
            << output("cat '" + (folder / "out.txt").string() + "'");
        const std::string probe = "ffprobe -v error -of csv=p=0 '" + movie + "' -select_streams ";
        // Counts the frames by decoding them instead of trusting the container: 2 seconds at the
        // 25 frames a second of PAL make 50.
        EXPECT_EQ(output(probe + "v:0 -count_frames -show_entries stream=codec_name,nb_read_frames"), "h264,50\n");
        EXPECT_EQ(output(probe + "a:0 -show_entries stream=codec_name"), "aac\n");
        // Every frame black: the brightest pixel of each frame, shrunk to grey, stays dark.
        const std::string grey =
            output("ffmpeg -v error -nostdin -i '" + movie + "' -vf scale=32:18,format=gray -f rawvideo -");
        // One byte for each pixel: 50 frames of 32 x 18 make 28800 bytes. A different size would
        // mean that the loop below looks at fewer or more frames than it should.
        ASSERT_EQ(grey.size(), 50u * 32 * 18);
        unsigned char brightest = 0;
        // The bytes are plain char, which may be signed; without the cast a bright pixel of 200
        // would count as negative and never become the maximum.
        for (const char byte : grey) brightest = std::max(brightest, static_cast<unsigned char>(byte));
        // 24 of 255 leaves room for what compression and scaling do to black, and is far below
        // anything the clip's test picture would show.
        EXPECT_LT(int(brightest), 24);
        // The music sounds; without it the movie is silent.
        const std::string level = loudest(movie);
        ASSERT_FALSE(level.empty());
        // Without the music element the movie must be silent although the clip has a tone, so this
        // also shows that the clip's sound is left out together with its pictures.
        if (music)
            EXPECT_GT(std::stod(level), -40.0) << level;
        else
            EXPECT_LT(std::stod(level), -80.0) << level;
    }
}

// A photo that is there but is no picture, is cut short, or whose open would wait for ever (a FIFO, a link to
// one), keeps its time in the movie as a missing one does, and the run names it and ends.
TEST_F(ProgramProduces, APhotoThatCannotBeReadKeepsItsTimeAndIsNamed) {
    makeShow();
    const std::string text = (folder / "text.jpg").string(), fifo = (folder / "fifo.jpg").string(),
                      link = (folder / "link.jpg").string();
    std::ofstream(text) << "these are words, no picture\n";
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does here.
    // The link to it checks that what counts is the thing it leads to, not the link itself.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, link);
    // A PNG cut short would show its first rows, or nothing, and not be named.
    const std::string cut = (folder / "cut.png").string();
    std::filesystem::copy_file(std::filesystem::path(MED_TEST_DATA) / "pictures" / "cut_short.png", cut);
    // Headers that crashed the picture library: a PBM as wide as 32 bits go, and a 1 x 1 Sun raster with a
    // colour map.
    const std::string pbm = (folder / "scan.jpg").string(), raster = (folder / "old.ras").string();
    // The width is 4294967295, or 2 to the power of 32 minus 1, with only a few bytes of data
    // behind it. The file is called .jpg, so its content and its ending disagree as well.
    std::ofstream(pbm, std::ios::binary) << "P4\n4294967295 1\n00000000";
    {
        std::ofstream out(raster, std::ios::binary);
        // Writes each 32-bit word with its highest byte first, whatever the byte order of the
        // machine: shifts of 24, 16, 8 and 0 give four bytes a word, 32 bytes for the header.
        for (uint32_t word : {0x59A66A95u, 1u, 1u, 24u, 0u, 1u, 1u, 768u})
            for (int shift = 24; shift >= 0; shift -= 8) out.put(char(word >> shift));
        // Filler that is the same in each run: 0, 37, 74 and so on, wrapped to a byte, so that the
        // eighth value is 259 - 256 = 3.
        for (int i = 0; i < 2051; ++i) out.put(char((i * 37) & 255));
    }
    // The same show with a photo that can be read in its place.
    double readable = 0;
    // The readable photo has to come first: its movie sets the length the others are measured
    // against.
    for (const std::string& photo : {(folder / "p.jpg").string(), text, fifo, link, cut, pbm, raster}) {
        SCOPED_TRACE(photo);
        const std::string project = (folder / "photos.flmprj").string();
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" "
                                  "version=\"3\"><tracks><picture filename=\"file://" << (folder / "p.jpg").string()
                               << "\" duration=\"2.000000\" index=\"0\" autoresizable=\"false\"/><picture "
                                  "filename=\"file://" << photo
                               << "\" duration=\"2.000000\" index=\"1\" autoresizable=\"false\"/></tracks>"
                                  "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                                  "name=\"T\"/></divadavidav>";
        const std::string movie = (folder / "photos.mp4").string();
        std::filesystem::remove(movie);
        // There is no time limit on this call. A program that opened the FIFO would hang the test
        // here.
        ASSERT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "' -profile med.profile.mp4.normal"), 0)
            << output("cat '" + (folder / "out.txt").string() + "'");
        const double length =
            std::stod(output("ffprobe -v error -of csv=p=0 -show_entries format=duration '" + movie + "'"));
        // Zero marks the first round. A real movie is never that short, so the value can serve as
        // "not measured yet".
        if (readable == 0) {
            readable = length;
            continue;
        }
        EXPECT_NE(output("cat '" + (folder / "out.txt").string() + "'").find(photo), std::string::npos);
        // The two pictures are given 2 seconds each. Compared with the readable run rather than a
        // fixed number, the length shows that the second photo keeps its time.
        EXPECT_NEAR(length, readable, 0.1);
    }
}

// A photo, a project and a movie named by bytes that are not UTF-8 (names copied from another machine): the
// photo is found and shows in the movie as it does under a plain name, and the movie gets its own name.
TEST_F(ProgramProduces, NamesThatAreNotUTF8AreFoundAndMade) {
    makeShow(2);
    struct Case {
        const char* what;
        std::string photo, project, movie;
    };
    // The first row is the yardstick for the others. In Latin-1 the byte E9 is an accented e, but
    // in UTF-8 it would have to open a longer sequence; 80 can only continue one. The last row
    // mixes such a lone byte with C3 B6, which is valid UTF-8.
    const std::vector<Case> cases = {
        {"plain names", "p.jpg", "plain.flmprj", "plain.mp4"},
        {"Latin-1 bytes", "caf\xE9.jpg", "Fotos \xE9t\xE9.flmprj", "\xE9t\xE9.mp4"},
        {"a lone continuation byte among UTF-8", "M\xC3\xB6we \x80.jpg", "M\xC3\xB6we.flmprj", "M\xC3\xB6we \x80.mp4"},
    };
    std::string plainFrame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path photo = folder / c.photo, project = folder / c.project, movie = folder / c.movie;
        if (c.photo != "p.jpg") std::filesystem::copy_file(folder / "p.jpg", photo);
        // The photo's address is written with the program's own functions, so the project holds it
        // in the form the program itself uses for such names.
        const wxString uri = med::projectxml::fileUriText(wxFileName(med::fileNameText(photo.string())));
        std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" "
                                  "version=\"3\"><tracks><picture filename=\""
                               << uri.utf8_string()
                               << "\" duration=\"2.000000\" index=\"0\" autoresizable=\"false\"/></tracks>"
                                  "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                                  "name=\"T\"/></divadavidav>";
        ASSERT_EQ(frameloom("-produce '" + movie.string() + "' -open '" + project.string() +
                            "' -profile med.profile.mp4.normal"),
                  0)
            << said();
        EXPECT_EQ(said().find("not found"), std::string::npos) << said();
        ASSERT_TRUE(std::filesystem::is_regular_file(movie)) << said();
        // One frame from second 1, shrunk to 32 x 18 grey pixels. At that size small differences
        // of the encoding mostly average out, while a placeholder in place of the photo would
        // still stand out.
        const std::string frame = output("ffmpeg -v error -nostdin -ss 1 -i '" + movie.string() +
                                         "' -frames:v 1 -vf scale=32:18,format=gray -f rawvideo -");
        ASSERT_EQ(frame.size(), 32u * 18);
        // The first case is the one with plain names, and its frame becomes the reference for the
        // two that follow.
        if (plainFrame.empty()) {
            plainFrame = frame;
            continue;
        }
        int difference = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            difference += std::abs(int(uint8_t(frame[i])) - int(uint8_t(plainFrame[i])));
        // The mean difference of a pixel, in whole numbers: over 576 pixels a sum of 2303 still
        // gives 3 and passes, while 2304 gives 4 and fails. The casts to uint8_t keep bright
        // pixels from counting as negative.
        EXPECT_LT(difference / int(frame.size()), 4) << "the movie shows the photo, not a dummy";
    }
    // A missing one is named as the terminal can show it: a replacement character for the byte.
    std::filesystem::remove(folder / "caf\xE9.jpg");
    // The Latin-1 project from the loop is still in the folder and names the photo just removed,
    // so the run makes its movie without it and has to say so.
    ASSERT_EQ(frameloom("-produce '" + (folder / "gone.mp4").string() + "' -open '" +
                        (folder / "Fotos \xE9t\xE9.flmprj").string() + "' -profile med.profile.mp4.normal"),
              0)
        << said();
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD and stands where the single
    // byte E9 was. The rest of the name must be unchanged, so that the user can recognize the
    // file.
    EXPECT_NE(said().find((folder / "caf\xEF\xBF\xBD.jpg\n").string()), std::string::npos) << said();
}

TEST_F(ProgramProduces, ATerminalSeesTheProgressAFileOnlyTheErrors) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    // The command is put together by hand because frameloom() sends the output to a file, and
    // whether it goes to a terminal is exactly what decides about the progress line.
    const std::string run = "'" + std::string(MED_BIN_DIR) + "/frameloom' -produce '" + movie + "' -description '" +
                            show + "' -profile med.profile.mp4.normal";
    // script gives the program a terminal of its own.
    const std::string seen = output("script -qec \"" + run + "\" /dev/null");
    // The progress names the movie by its file name without the folder, and counts up to the
    // length of the show, 3.0 seconds.
    EXPECT_NE(seen.find("producing movie.mp4: "), std::string::npos) << seen;
    EXPECT_NE(seen.find("of 3.0 s)"), std::string::npos) << seen;
    // The dialog's first pass only waits: at the default quality's two passes the terminal goes straight
    // to the pictures.
    EXPECT_EQ(seen.find(", pass "), std::string::npos) << seen;
    ASSERT_TRUE(std::filesystem::exists(movie)) << seen;
    std::filesystem::remove(movie);
    // The same run again with its output in a file: it must succeed and leave no word of progress
    // there, where the rewritten line would only pile up.
    ASSERT_EQ(frameloom("-produce '" + movie + "' -description '" + show + "' -profile med.profile.mp4.normal"), 0);
    EXPECT_EQ(output("cat '" + (folder / "out.txt").string() + "'").find("producing"), std::string::npos);
}

// The position is held within the movie before it is shown: 31 of 30 seconds reads 100% and 30.0,
// and -1 reads 0% and 0.0. A length of 0 gives 0% instead of a division by zero. 12.6 of 30 is
// 42%. The pass is mentioned only when there are two.
TEST(CommandLineProduction, TheProgressLineCountsTheSecondsOfTheMovie) {
    struct Case {
        double seconds, duration;
        int pass;
        bool twoPass;
        const char* line;
    } cases[] = {
        {0, 30, 1, false, "producing out.mp4: 0% (0.0 of 30.0 s)"},
        {12.6, 30, 1, false, "producing out.mp4: 42% (12.6 of 30.0 s)"},
        {31, 30, 1, false, "producing out.mp4: 100% (30.0 of 30.0 s)"},
        {-1, 30, 1, false, "producing out.mp4: 0% (0.0 of 30.0 s)"},
        {15, 30, 2, true, "producing out.mp4: 50% (15.0 of 30.0 s), pass 2 of 2"},
        {1, 0, 1, false, "producing out.mp4: 0% (0.0 of 0.0 s)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(med::progressLine("/tmp/x/out.mp4", c.seconds, c.duration, c.pass, c.twoPass), c.line);
}

TEST_F(ProgramProduces, HelpPrintsTheOptionsAndTheProfileKeysAndEndsWithoutAWindow) {
    // "-?" is quoted for the shell, which could otherwise replace it by a matching file name.
    // "-HELP" shows that case does not matter.
    for (const char* flag : {"--help", "-h", "'-?'", "-HELP"}) {
        SCOPED_TRACE(flag);
        // No display: a window could not even open.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(MED_BIN_DIR) + "/frameloom' " +
                                    flag + " 2>&1; echo \"exit $?\"";
        // output() drops exit codes, so the command itself prints "exit" and the code as its last
        // line.
        const std::string text = output(command);
        EXPECT_NE(text.find("exit 0"), std::string::npos) << text;
        for (const char* part : {"frameloom [-open PROJECT]", "-produce OUT (-open PROJECT | -description FILE)",
                                 "-profile KEY", "-quality Q", "med.profile.mp4.normal (.mp4)", "med.profile.webm.hd",
                                 "exit codes of -produce"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
        EXPECT_EQ(text.find("med.profile.dvd.normal"), std::string::npos) << "discs are no file profiles";
        const size_t marked = text.find(" default\n");
        ASSERT_NE(marked, std::string::npos) << text;
        EXPECT_EQ(text.find(" default\n", marked + 1), std::string::npos) << "one default";
        // Going back from the default mark, the nearest profile line of any kind and the nearest
        // MP4 profile line must be the same place. If the mark stood at another kind of profile,
        // the two positions would differ.
        EXPECT_EQ(text.rfind("  med.profile.mp4.", marked), text.rfind("  med.profile.", marked)) << "an MP4 default";
    }
}

TEST_F(ProgramProduces, AProjectThatCannotBeReadEndsWithOneAndSaysWhy) {
    const std::string project = (folder / "broken.flmprj").string();
    const std::string movie = (folder / "project.mp4").string();
    // The file, its line and what is wrong there, in the user's language.
    const struct {
        std::string text, english, german;
    } cases[] = {
        {"<divadavidav", "Line 1: the file ends in the middle of an element.",
         "Zeile 1: die Datei endet mitten in einem Element."},
        {"<?xml version=\"1.0\"?>\n<divadavidav slideshow=\"true\" version=\"3\">\n<tracks>\n</divadavidav>\n",
         "Line 4: an element is closed that was not opened here.",
         "Zeile 4: ein Element wird geschlossen, das hier nicht geöffnet wurde."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(project) << c.text;
        // 1 stands for a run that began and failed, here on reading the project. Arguments and
        // targets that are refused outright end with 2.
        EXPECT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "'"), 1);
        // The path, the general sentence and the place must follow each other on lines of their
        // own, so the whole block is searched for as one text.
        EXPECT_NE(said().find("\n\n" + project + "\n" +
                              inLanguage("The file is not well-formed XML.", "Die Datei ist kein wohlgeformtes XML.") +
                              "\n" + inLanguage(c.english, c.german) + "\n"),
                  std::string::npos)
            << said();
        EXPECT_NE(said().find(inLanguage("frameloom: the project could not be read",
                                         "frameloom: das Projekt konnte nicht gelesen werden")),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}

// The refusals before any work name what is wrong in the user's language; a description is bounded as a
// project is, and a project's caption too long to lay out is refused at its line.
TEST_F(ProgramProduces, RefusalsBeforeTheWorkSpeakTheUsersLanguage) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    const std::string large = (folder / "large.xml").string(), missing = (folder / "missing.xml").string();
    std::ofstream(large) << bytesOf(show);
    // 64 MB plus one byte: 67108865. The file begins as a valid show and is stretched with zero
    // bytes, so it passes the bound by the smallest step, and the message must speak of the size
    // and not of the bytes that are no XML.
    std::filesystem::resize_file(large, (uintmax_t(64) << 20) + 1);
    const std::string caption = (folder / "caption.flmprj").string();
    std::ofstream(caption) << "<?xml version=\"1.0\"?>\n<divadavidav slideshow=\"true\" version=\"3\">\n"
                              "<display-system norm=\"pal\" aspect-ratio=\"16:9\"/>\n<title name=\"T\"/>\n<subtitles>\n"
                              "<subtitle fromposition=\"0\" duration=\"2\" order=\"0\"><documentdata version=\"1\">\n"
                              "<text unique=\"7\" type=\"text\">\n<attachment-richtextbuffer><![CDATA["
                           << std::string(size_t(10) << 20, 'A')
                           << "]]></attachment-richtextbuffer></text></documentdata></subtitle>\n</subtitles>\n</divadavidav>\n";
    // Codes 2 and 1 side by side: the arguments and the description are refused before the work,
    // whereas the caption is met only while the project is being read.
    const struct {
        std::string args;
        int code;
        std::string english, german;
    } cases[] = {
        {"-produce '" + movie + "' -description '" + show + "' -fast", 2, "frameloom: unknown argument \"-fast\"\n",
         "frameloom: unbekanntes Argument „-fast“\n"},
        {"-produce '" + movie + "' -description '" + show + "' -quality 2", 2,
         "frameloom: -quality takes one number from 0 to 1, not \"2\"\n",
         "frameloom: -quality nimmt eine Zahl von 0 bis 1, nicht „2“\n"},
        {"-produce '" + movie + "' -description '" + missing + "'", 2, "frameloom: no such file: " + missing + "\n",
         "frameloom: die Datei gibt es nicht: " + missing + "\n"},
        {"-produce '" + movie + "' -description '" + large + "'", 2,
         "frameloom: " + large + ": The file is larger than the largest description the program reads, 64 MB.\n",
         "frameloom: " + large + ": Die Datei ist größer als die größte Beschreibung, die das Programm liest, 64 MB.\n"},
        {"-produce '" + movie + "' -open '" + caption + "'", 1,
         caption + "\nLine 8: the text is larger than the largest text the program reads, 1 MB.\n",
         caption + "\nZeile 8: der Text ist größer als der größte Text, den das Programm liest, 1 MB.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(frameloom(c.args), c.code);
        EXPECT_NE(said().find(inLanguage(c.english, c.german)), std::string::npos) << said();
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}

// Within the bound a large description is made: the encoder's helper takes its text whole.
TEST_F(ProgramProduces, ADescriptionOfTwentyMegabytesIsMade) {
    std::string show = bytesOf(makeShow());
    std::string pad;
    // Each comment takes 5 + 95 + 4 = 104 bytes, so 210000 of them make 21840000 bytes, somewhat
    // above the 20971520 of 20 MB and far below the limit of 64 MB.
    for (int i = 0; i < 210000; ++i) pad += "<!-- " + std::string(95, 'x') + " -->";
    // The padding goes in before the closing tag of the root. If the text were cut on its way to
    // the encoder, that tag would be lost and the description could not be read.
    show.insert(show.find("</infile>"), pad);
    const std::string large = (folder / "large.xml").string(), movie = (folder / "large.mp4").string();
    std::ofstream(large) << show;
    // Guards the test itself: with a smaller padding the run would pass without showing anything
    // about large texts.
    ASSERT_GT(std::filesystem::file_size(large), size_t(20) << 20);
    EXPECT_EQ(frameloom("-produce '" + movie + "' -description '" + large + "' -profile med.profile.mp4.normal"), 0)
        << said();
    // The printed length must begin with "3.0"; the padding adds nothing to the movie.
    EXPECT_NE(output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + movie + "'").rfind("3.0", 0),
              std::string::npos);
}

// The program reads a project once, with its reader's limits: one nested too deeply is refused as the editor
// refuses it, not the end of the run.
TEST_F(ProgramProduces, AProjectNestedTooDeeplyIsRefusedWithOne) {
    const std::string project = (folder / "deep.flmprj").string();
    const std::string movie = (folder / "project.mp4").string();
    {
        std::ofstream deep(project);
        deep << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" version=\"3\">";
        // 100000 elements opened and none closed. That is only some 300 KB, so no limit on the
        // file's size is involved, but a reader that calls itself for each level could run out of
        // stack. Such a crash would come back from frameloom() as -1, not as 1.
        for (int i = 0; i < 100000; ++i) deep << "<a>";
    }
    EXPECT_EQ(frameloom("-produce '" + movie + "' -open '" + project + "'"), 1) << said();
    EXPECT_NE(said().find("frameloom: " + inLanguage("the project could not be read: ", "das Projekt konnte nicht gelesen werden: ") + project),
              std::string::npos)
        << said();
    EXPECT_FALSE(std::filesystem::exists(movie));
}

TEST_F(ProgramProduces, BadRequestsEndWithTwoAndMakeNoFile) {
    const std::string show = makeShow();
    const std::string movie = (folder / "movie.mp4").string();
    // A file that exists and can be read but holds a JPEG, so the refusal has to come from its
    // content.
    const std::string notAShow = (folder / "p.jpg").string();
    // From top to bottom: no source, two sources, a source that is not there, one that is no
    // description, a quality above 1, and a disc profile, which is no file profile.
    for (const std::string& args : {
             "-produce '" + movie + "'",
             "-produce '" + movie + "' -open a.flmprj -description '" + show + "'",
             "-produce '" + movie + "' -description '" + (folder / "missing.xml").string() + "'",
             "-produce '" + movie + "' -description '" + notAShow + "'",
             "-produce '" + movie + "' -description '" + show + "' -quality 2",
             "-produce '" + movie + "' -description '" + show + "' -profile med.profile.dvd.normal",
         }) {
        SCOPED_TRACE(args);
        EXPECT_EQ(frameloom(args), 2);
        EXPECT_NE(output("cat '" + (folder / "out.txt").string() + "'").find("frameloom: "), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}


// However a production over an existing file ends unfinished, the old file stays byte for byte and no part
// of the new one is left beside it.
TEST_F(ProgramProduces, AnUnfinishedRunLeavesTheOldFileAsItWasAndNothingBesideIt) {
    // 40 seconds of show instead of 3, so that the encoder is still at work when the test has
    // found its processes and sends the signals.
    const std::string show = makeShow(40);
    const std::string movie = (folder / "movie.mp4").string();
    const std::string old = "the movie made last week\n";
    const std::string args = "-produce '" + movie + "' -description '" + show + "' -profile med.profile.mp4.normal";
    // Five ways for a run to fail, each from a fresh copy of the old file. They differ in who is
    // left to clean up: the encoder after the producer's death, the producer after the encoder's,
    // or nobody.
    for (const std::string stop :
         {"the producer killed", "the encoder slave killed", "the encoder's picture writer killed",
          "the producer and its encoder killed at once", "the disk full"}) {
        SCOPED_TRACE(stop);
        // Written again in each round, so damage done in one round is not carried into the next.
        std::ofstream(movie, std::ios::binary) << old;
        if (stop == "the disk full") {
            // The encoder's muxer meets a full disk (the encoder's test hook: no test may need root).
            EXPECT_EQ(frameloom(args, "export MGE_TEST_FULL_DISK=1; "), 1) << said();
            EXPECT_NE(said().find("could not be written (is the disk full?)"), std::string::npos) << said();
        } else {
            const pid_t producer = start(args);
            ASSERT_GT(producer, 0);
            // The slave that encodes, its picture writer at work: a slave started ahead that has not
            // connected yet would be replaced by a fresh one.
            pid_t slave = 0, writer = 0;
            // The wait ends only when a slave of this producer has a picture writer with its
            // stream open and a stream with content exists. slave and writer are captured by
            // reference and keep the pair that met the condition; the code below uses them.
            ASSERT_TRUE(waitFor([&] {
                for (slave = 0; (slave = childNamed(producer, "mge_slv_kmf2", slave)) > 0;)
                    if ((writer = pictureWriterOf(slave)) > 0 && encoding()) return true;
                return false;
            })) << said();
            // From here on, writer is set only in the case that kills it, so that the choice of
            // the process below can test it for zero.
            if (stop != "the encoder's picture writer killed") writer = 0;
            const bool together = stop == "the producer and its encoder killed at once";
            if (together) {
                // As a session's end or the memory killer ends them: no process is left to clean up. Stopped
                // first, so that none sees another end and cleans up before its own kill.
                std::vector<pid_t> all;
                // Collected before any signal is sent: once the encoder is dead, its children have
                // to be caught already. The producer comes last in the list.
                for (pid_t w = 0; (w = childNamed(slave, "kmf2_slave", w)) > 0;) all.push_back(w);
                all.push_back(slave);
                all.push_back(producer);
                for (pid_t pid : all) ::kill(pid, SIGSTOP);
                for (pid_t pid : all) ::kill(pid, SIGKILL);
            } else {
                // The conditions are read in order: the producer in its own case, otherwise the
                // picture writer if it was kept above, otherwise the encoder slave.
                ASSERT_EQ(::kill(stop == "the producer killed" ? producer : writer ? writer : slave, SIGKILL), 0);
            }
            int status = 0;
            // In the cases where only the encoder or its writer was killed, this waits for the
            // producer to notice and end on its own.
            ASSERT_EQ(::waitpid(producer, &status, 0), producer);
            if (together) {
                // Signal 0 sends nothing and merely asks whether the process exists. The slave is
                // no child of the test, so waitpid cannot be used for it.
                EXPECT_TRUE(waitFor([&] { return ::kill(slave, 0) != 0; }));
                // The next start takes what the killed run reserved beside the movie; the request ends
                // there, at a profile the program does not have.
                EXPECT_EQ(siblingsOf("movie").size(), 1u);
                EXPECT_EQ(frameloom("-produce '" + movie + "' -description '" + show + "' -profile no.such.profile"), 2)
                    << said();
            } else if (stop != "the producer killed") {
                // A producer that outlives its encoder ends in an orderly way with 1, the code for
                // a run that failed.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said();
                // Which file, in the user's words and language, before what the slave said.
                const std::string sentence = inLanguage(
                    "The video could not be created: the file \"" + movie +
                        "\" could not be written.\n\nWhat the encoder reported:\n",
                    "Das Video konnte nicht erstellt werden: Die Datei \"" + movie +
                        "\" konnte nicht geschrieben werden.\n\nMeldung des Encoders:\n");
                // A match at position 0 is demanded: the message for the user must open the
                // output, followed directly by the encoder's own report.
                EXPECT_EQ(said().rfind("frameloom: " + sentence + "Error in mge_slv:", 0), 0u) << said();
            }
            // The slave ends with its program, and cleans up before.
            EXPECT_TRUE(waitFor([&] { return ::kill(slave, 0) != 0; }));
        }
        // The heart of the test, and the same for all five endings: the old content unchanged and
        // nothing hidden beside it.
        EXPECT_EQ(bytesOf(movie), old);
        EXPECT_EQ(siblingsOf("movie"), std::vector<std::string>{});
    }
    // A finished run replaces it.
    ASSERT_EQ(frameloom(args), 0) << said();
    // The counterpart to the failures: with the same arguments a complete run does replace the old
    // file, so the file was not kept merely because it can never be replaced.
    EXPECT_NE(bytesOf(movie), old);
    EXPECT_EQ(output("ffprobe -v error -of csv=p=0 -select_streams v:0 -show_entries stream=codec_name '" + movie + "'"),
              "h264\n");
    EXPECT_EQ(siblingsOf("movie"), std::vector<std::string>{});
}

// An output that is one of the run's inputs, the same file however it is named, is refused before any work and
// the input stays as it was.
TEST_F(ProgramProduces, AnOutputThatIsAnInputIsRefusedAndSaidWhich) {
    const std::string show = makeShow();
    const std::filesystem::path clip = folder / "holiday.mp4";
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=320x180:r=25:d=1 -c:v libx264 "
                           "-pix_fmt yuv420p '" + clip.string() + "'").c_str()),
              0);
    const std::filesystem::path project = folder / "show.flmprj";
    std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><divadavidav slideshow=\"true\" version=\"3\">"
                              "<tracks><picture filename=\"file://" << (folder / "p.jpg").string()
                           << "\" duration=\"3.000000\" index=\"0\" autoresizable=\"false\"/><video filename=\"file://"
                           << clip.string() << "\" index=\"1\" starttime=\"0.000000\" duration=\"1.000000\"/></tracks>"
                              "<musicitems><music filename=\"file://" << (folder / "m.mp3").string()
                           << "\" fromPosition=\"0.000000\" duration=\"3.000000\" index=\"2\" volumeFactor=\"1.000000\"/>"
                              "</musicitems><display-system norm=\"pal\" aspect-ratio=\"16:9\"/><title default=\"\" "
                              "name=\"T\"/></divadavidav>";
    // Two targets that look like new movie names but are inputs under another name: a link to the
    // project, and a second directory entry for the song.
    std::filesystem::create_symlink(project, folder / "project-link.mp4");
    std::filesystem::create_hard_link(folder / "m.mp3", folder / "song.mp4");
    // The same project in the encodings the editor reads, and a description naming its song by a plain path.
    const std::string text = bytesOf(project);
    const std::filesystem::path latin1 = folder / "latin1.flmprj", utf16 = folder / "utf16.flmprj";
    std::string declared = text;
    // The text is pure ASCII, whose bytes are the same in Latin-1, so changing the name in the
    // declaration is enough to make it a Latin-1 file.
    declared.replace(declared.find("utf-8"), 5, "ISO-8859-1");
    std::ofstream(latin1) << declared;
    declared.replace(declared.find("ISO-8859-1"), 10, "UTF-16");
    // FF FE is the byte order mark of little-endian UTF-16. Each ASCII character then becomes
    // itself followed by a zero byte.
    std::string wide = "\xff\xfe";
    for (char c : declared) wide += std::string{c, '\0'};
    std::ofstream(utf16, std::ios::binary) << wide;
    const std::filesystem::path plain = folder / "plain.xml";
    std::string byPath = bytesOf(show);
    byPath.replace(byPath.find("src=\"file://"), 12, "src=\"");
    std::ofstream(plain) << byPath;
    // The message names the input and its role, and says "of the project" or "of the description"
    // depending on where the input came from. For the linked names it gives the path of the real
    // input, not the one typed.
    const struct {
        std::string output, input, said;
    } cases[] = {
        {clip.string(), "-open '" + project.string() + "'",
         inLanguage("the output is a clip of the project: ", "die Ausgabe ist ein Videoclip des Projekts: ") +
             clip.string()},
        {(folder / "project-link.mp4").string(), "-open '" + project.string() + "'",
         inLanguage("the output is the project file: ", "die Ausgabe ist die Projektdatei: ") + project.string()},
        {(folder / "song.mp4").string(), "-open '" + project.string() + "'",
         inLanguage("the output is a sound of the project: ", "die Ausgabe ist ein Ton des Projekts: ") +
             (folder / "m.mp3").string()},
        {(folder / "p.jpg").string(), "-description '" + show + "'",
         inLanguage("the output is a picture of the description: ", "die Ausgabe ist ein Bild der Beschreibung: ") +
             (folder / "p.jpg").string()},
        {show, "-description '" + show + "'",
         inLanguage("the output is the description: ", "die Ausgabe ist die Beschreibung: ") + show},
        {(folder / "m.mp3").string(), "-open '" + latin1.string() + "'",
         inLanguage("the output is a sound of the project: ", "die Ausgabe ist ein Ton des Projekts: ") +
             (folder / "m.mp3").string()},
        {clip.string(), "-open '" + utf16.string() + "'",
         inLanguage("the output is a clip of the project: ", "die Ausgabe ist ein Videoclip des Projekts: ") + clip.string()},
        {(folder / "m.mp3").string(), "-description '" + plain.string() + "'",
         inLanguage("the output is a sound of the description: ", "die Ausgabe ist ein Ton der Beschreibung: ") +
             (folder / "m.mp3").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // Read before the run so that the comparison afterwards shows that not a byte of the input
        // changed. For the linked names this reads the file they lead to.
        const std::string before = bytesOf(c.output);
        EXPECT_EQ(frameloom("-produce '" + c.output + "' " + c.input + " -profile med.profile.mp4.normal"), 2);
        EXPECT_NE(said().find("frameloom: " + c.said + "\n"), std::string::npos) << said();
        EXPECT_EQ(bytesOf(c.output), before);
    }
    // Comparing contents follows the link, so it could not tell whether the link had been replaced
    // by a copy. It must still be a link.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "project-link.mp4"));
}

// A target the run could not write is told at once, as the produce wizard tells it, not after the encoding.
TEST_F(ProgramProduces, ATargetThatCannotBeWrittenIsRefusedBeforeTheEncoding) {
    const std::string show = makeShow();
    // A folder under the movie's name makes the target exist without being a file.
    std::filesystem::create_directories(folder / "movie.mp4");
    const struct {
        std::string output, said;
    } cases[] = {
        {(folder / "missing/movie.mp4").string(),
         inLanguage("the output's folder does not exist: ", "den Ordner der Ausgabe gibt es nicht: ") +
             (folder / "missing").string()},
        {"/proc/movie.mp4", inLanguage("the output's folder takes no new file: /proc",
                                       "der Ordner der Ausgabe nimmt keine neue Datei auf: /proc")},
        {(folder / "movie.mp4").string(),
         inLanguage("the output is a folder: ", "die Ausgabe ist ein Ordner: ") + (folder / "movie.mp4").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(frameloom("-produce '" + c.output + "' -description '" + show + "'"), 2);
        EXPECT_NE(said().find("frameloom: " + c.said + "\n"), std::string::npos) << said();
    }
    // The program must refuse a target in a folder that is not there, not create the folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// A movie the user may not write is kept as it is, and said before any work.
TEST_F(ProgramProduces, AMovieTheUserMayNotWriteIsKeptAndSaidAtOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const std::string show = makeShow();
    const std::filesystem::path home = folder / "home", movie = folder / "kept.mp4";
    std::filesystem::create_directories(home);
    std::ofstream(movie) << "an older movie";
    ::chmod(movie.c_str(), 0444);
    // The other user owns the folder too and could therefore remove or rename over the movie as
    // far as the system goes; the file's mode 0444 is all that speaks against it.
    for (const std::filesystem::path& path : {folder, home, movie})
        ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    // The run gets a home in the test's folder because the private one under g_root is closed to
    // other users, and the runtime folder is unset for the same reason. The shell opens out.txt
    // while still root; only then does setpriv change the user, the group and the extra groups and
    // start the program.
    const std::string run = "export HOME='" + home.string() + "' XDG_CONFIG_HOME='" + home.string() +
                            "/config' XDG_CACHE_HOME='" + home.string() + "/cache' XDG_DATA_HOME='" + home.string() +
                            "/data'; unset XDG_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY; exec setpriv --reuid=" + std::to_string(nobody->pw_uid) +
                            " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups '" + MED_BIN_DIR +
                            "/frameloom' -produce '" + movie.string() + "' -description '" + show + "' > '" +
                            (folder / "out.txt").string() + "' 2>&1";
    const int status = std::system(run.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << said();
    EXPECT_NE(said().find("frameloom: " +
                          inLanguage("the output is write-protected; you may not replace it: ",
                                     "die Ausgabe ist schreibgeschützt und darf nicht ersetzt werden: ") +
                          movie.string() + "\n"),
              std::string::npos)
        << said();
    EXPECT_EQ(bytesOf(movie), "an older movie");
    struct stat st {};
    ASSERT_EQ(::stat(movie.c_str(), &st), 0);
    // Both the content and the permission bits must be as before: a file made writable for the
    // replacing and then left so would show here.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(siblingsOf("kept.mp4").empty());
}

// From a script: names relative to where it runs, no display at all, nobody to answer a box.
TEST_F(ProgramProduces, AScriptWithoutADisplayGetsItsMovieAndEveryMessageOnItsTerminal) {
    const std::string project = makeShowProject();
    // Stands in front of the exec, so the change of folder and the missing display hold for the
    // run alone. The names in the cases are relative and reach their files only from that folder.
    const std::string script = "cd '" + folder.string() + "' && unset DISPLAY WAYLAND_DISPLAY; ";
    const struct {
        const char* movie;
        std::string input;
    } cases[] = {{"description.mp4", "-description show.xml"}, {"project.mp4", "-open show.flmprj"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        EXPECT_EQ(frameloom("-produce " + std::string(c.movie) + " " + c.input + " -profile med.profile.mp4.normal",
                            script),
                  0)
            << said();
        EXPECT_EQ(output("ffprobe -v error -of csv=p=0 -select_streams v:0 -show_entries stream=codec_name '" +
                         (folder / c.movie).string() + "'"),
                  "h264\n");
    }
    // What the toolkit's log would show in a box of its own (a TIFF's tags it does not know) is told on the
    // terminal, and the run goes on without anyone to answer.
    const std::filesystem::path tiff = folder / "deep.tif";
    // A TIFF written by ImageMagick carries tags that the picture library warns about while still
    // reading the picture, which is what this part needs.
    ASSERT_EQ(std::system(("convert -size 320x240 plasma: -depth 16 -compress lzw '" + tiff.string() + "'").c_str()), 0);
    std::string withTiff = bytesOf(project);
    withTiff.replace(withTiff.find((folder / "p.jpg").string()), (folder / "p.jpg").string().size(), tiff.string());
    std::ofstream(folder / "tiff.flmprj") << withTiff;
    // Started in the background rather than through frameloom(), so that a program waiting for an
    // answer is noticed after the time limit and does not block the tests for ever.
    const pid_t run = start("-produce '" + (folder / "tiff.mp4").string() + "' -open '" + (folder / "tiff.flmprj").string() +
                            "' -profile med.profile.mp4.normal");
    int status = -1;
    // A successful waitpid also collects the process and fills in status, so it must not be called
    // again afterwards. Only the branch for a run that did not end kills and collects it itself.
    const bool ended = waitFor([&] { return ::waitpid(run, &status, WNOHANG) == run; });
    if (!ended) {
        ::kill(run, SIGKILL);
        ::waitpid(run, &status, 0);
    }
    ASSERT_TRUE(ended) << "the run waits for an answer: " << said();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << said();
    EXPECT_TRUE(std::filesystem::exists(folder / "tiff.mp4")) << said();
    // A box the load would show is told on the terminal, and its error fails the run.
    std::ofstream(folder / "broken.flmprj") << "<divadavidav";
    EXPECT_EQ(frameloom("-produce broken.mp4 -open broken.flmprj", script), 1);
    EXPECT_NE(said().find(inLanguage("The file is not well-formed XML.", "Die Datei ist kein wohlgeformtes XML.")),
              std::string::npos)
        << said();
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.mp4"));
}

// The free space a movie needs is the size the produce wizard shows with a quarter to spare: never less than the
// movie takes, nor far more. A folder with room takes the movie; one without is refused before the work.
TEST_F(ProgramProduces, TheFreeSpaceAskedIsTheWizardsEstimateWithItsMargin) {
    // unshare gives the run its own view of the mounts, which needs root and a system that allows
    // it. It is tried with a harmless command first, and the test is skipped where it fails.
    if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs a mount namespace of its own for a small file system";
    const std::string show = makeShow(20);
    const std::filesystem::path small = folder / "small";
    std::filesystem::create_directories(small);
    const std::string movie = (small / "movie.mp4").string();
    // The run in a file system of that size; what it said and its exit code, then the movie's size.
    const auto produceInto = [&](const char* size) {
        const std::filesystem::path script = folder / "small.sh";
        // The small file system is mounted inside the namespace and vanishes with it, so the
        // movie's size has to be taken by the same script. Exit code and size come back as the
        // lines "exit N" and "size N"; the second appears only if the movie exists.
        std::ofstream(script) << "mount -t tmpfs -o size=" << size << " none '" << small.string() << "' || exit 9\n'"
                              << MED_BIN_DIR << "/frameloom' -produce '" << movie << "' -description '" << show
                              << "' -profile med.profile.mp4.normal 2>&1\necho \"exit $?\"\nstat -c 'size %s' '"
                              << movie << "' 2>/dev/null\n";
        return output("unshare -m sh '" + script.string() + "' 2>&1");
    };
    // With 100 MB there is ample room, so this run gives the real size of the movie, against which
    // the estimate is judged.
    const std::string made = produceInto("100m");
    ASSERT_NE(made.find("exit 0\n"), std::string::npos) << made;
    const size_t at = made.find("size ");
    ASSERT_NE(at, std::string::npos) << made;
    // Skips the 5 characters of "size " and turns the bytes into MB of 1024 x 1024, the unit in
    // which the program states its need.
    const double movieMb = std::stod(made.substr(at + 5)) / (1024.0 * 1024.0);
    const std::string refused = produceInto("1m");
    EXPECT_NE(refused.find("exit 2\n"), std::string::npos) << refused;
    const std::string said = "frameloom: " + inLanguage("not enough free space in ", "nicht genug freier Platz in ") +
                             small.string() + inLanguage(": about ", ": etwa ");
    const size_t told = refused.find(said);
    ASSERT_NE(told, std::string::npos) << refused;
    // The number follows directly on the text searched for, and std::stod stops at the first
    // character that does not belong to it.
    const double neededMb = std::stod(refused.substr(told + said.size()));
    EXPECT_GE(neededMb, movieMb) << refused;
    // The estimate has to lie between the movie's size and one and a half times that. For a movie
    // of 8 MB, a stated need of 8 to 12 MB would pass: less could fill the disk midway, more would
    // refuse folders with enough room.
    EXPECT_LE(neededMb, 1.5 * movieMb) << refused;
    EXPECT_EQ(refused.find("size "), std::string::npos) << "nothing was made in the small folder";
}

// Encode folders that killed productions left in the cache go when the program starts.
TEST_F(ProgramProduces, TheEncodeFoldersOfKilledProductionsGoAtTheStart) {
    const std::string show = makeShow();
    const std::filesystem::path cache = g_root / "home/.cache/frameloom/tmp";
    // Leftovers in both places where encode folders can lie, directly in the temporary folder and
    // one level further down. Each holds a file, so removing empty folders would not be enough.
    for (const char* left : {"tvl_0badf00d_tmpencode", "tvl_tmp/tvl_0badcafe_tmpencode"}) {
        std::filesystem::create_directories(cache / left);
        std::ofstream(cache / left / "video0.264") << "left by a killed run";
    }
    // No profile is given, so the default one is used. The run must succeed as well as clean up,
    // which shows that the cleaning does not take away the folder of the run itself.
    ASSERT_EQ(frameloom("-produce '" + (folder / "movie.mp4").string() + "' -description '" + show + "'"), 0) << said();
    EXPECT_FALSE(std::filesystem::exists(cache / "tvl_0badf00d_tmpencode"));
    EXPECT_FALSE(std::filesystem::exists(cache / "tvl_tmp/tvl_0badcafe_tmpencode"));
}

}  // namespace

// Written out instead of using MED_TEST_MAIN, because the macro keeps the private folder in a
// local variable while the tests here need it in g_root. The given name becomes part of the
// folder's name and of the test environment.
int main(int argc, char** argv) {
    return med::test::runInPrivateHome(argc, argv, "med_commandlineproduction_test", g_root);
}
