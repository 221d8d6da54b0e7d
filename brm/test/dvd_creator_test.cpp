// The DVD creator around the disc engine: status records, the engine's failure, the title files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/dvd/DiscCreator.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/System.h"

namespace fs = std::filesystem;
using namespace brm::filesystem;
using testing::HasSubstr;

namespace {

// Writes down every call in order.
class CRecordingListener : public vesk::CObject, public virtual IDiscCreatorListener {
public:
    // The text is appended as a C string, so a record that reaches the stream calls needs a
    // non-null text; record() supplies "t".
    void onStreamStatusA(const vesk::String& name, int32_t media, int32_t value, const char* text) override {
        add("A " + name.toStdString() + " " + std::to_string(media) + " " + std::to_string(value) + " " + text);
    }
    void onStreamStatusB(const vesk::String& name, int32_t media, int32_t value, const char* text) override {
        add("B " + name.toStdString() + " " + std::to_string(media) + " " + std::to_string(value) + " " + text);
    }
    void onFinalPhaseStart() override { add("final"); }
    // std::to_string prints a double with six decimals, so a fraction of 0.5 is written as
    // "0.500000", the form the expected lists use.
    void onFinalPhaseProgress(const vesk::String& name, int32_t value, int32_t zero, double fraction) override {
        add("finalprogress " + name.toStdString() + " " + std::to_string(value) + " " + std::to_string(zero) + " " +
            std::to_string(fraction));
    }
    // The pixel pointer is dropped, which lets the test send records without an image. The stride
    // keeps its sign in the text.
    void onPreviewImage(const vesk::String& name, int32_t value, int32_t width, int32_t height, const uint8_t*,
                        int32_t stride) override {
        add("preview " + name.toStdString() + " " + std::to_string(value) + " " + std::to_string(width) + "x" +
            std::to_string(height) + " " + std::to_string(stride));
    }
    void onStatusChanged(const vesk::String&, int32_t a, int32_t b) override {
        add("status " + std::to_string(a) + " " + std::to_string(b));
    }
    // Answers from a plain flag, so a test switches from running to aborted between two records.
    bool isAborted() override { return aborted; }
    void onEncodeProgress(double fraction, double remaining) override {
        add("progress " + std::to_string(fraction) + " " + std::to_string(remaining));
    }
    void onMessage(const vesk::String&, int32_t, int32_t) override { add("message"); }

    void add(const std::string& call) { calls.push_back(call); }
    std::vector<std::string> calls;
    bool aborted = false;
};

// Fills the same values for every kind, so the expected call shows which fields a kind uses:
// progress reports d1 and d3 (0.25 and 12), the final progress reports d2 (0.5). Fields not named
// here keep the defaults of the braces. No width is set; the preview's 720 equals the 2880 bytes
// of the stride divided by 4.
moviedisc::EncodeStatus record(int32_t kind, const char* name = nullptr) {
    moviedisc::EncodeStatus s{};
    s.kind = kind;
    s.partName = name;
    s.d1 = 0.25;
    s.d2 = 0.5;
    s.d3 = 12;
    s.stream = "audio";
    s.value = 3;
    s.text = "t";
    s.stride = -2880;
    s.height = 576;
    return s;
}

// mkdtemp writes the final name over the X's in place, which is why it gets the string's own
// buffer and why the path is built from the pattern only after the call. On failure the path is
// empty, and callers must check that before creating or removing anything below it.
fs::path tempFolder() {
    std::string pattern = (fs::temp_directory_path() / "brm_dvd_XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Replaced title files go to a trash of the test's own, never to the user's: the home is set while the
// program starts, before any library reads it, and removed when it ends.
const fs::path& privateHome() {
    // A static local is built once, on the first call, and destroyed at normal program exit. The
    // path member is initialised before the constructor body that exports it.
    static const struct SHome {
        fs::path path = tempFolder();
        SHome() {
            // Going on without a folder would leave HOME pointing at the user's own, so the
            // program ends here.
            if (path.empty()) std::abort();
            setenv("HOME", path.c_str(), 1);
            // XDG_DATA_HOME takes precedence over the default below HOME, so a value inherited
            // from the user's session has to be replaced as well.
            setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
            fs::create_directories(path / "data");
        }
        ~SHome() {
            // The overload with an error code reports a failed removal instead of throwing; an
            // exception leaving this destructor at exit would terminate the program.
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } home;
    return home.path;
}
// The reference exists for its initialiser: it forces the call during static initialisation, ahead
// of main.
const fs::path& g_home = privateHome();

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// a non-empty text also fails for a missing file.
std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The trailing slash matters by the URI rules: a relative name resolved against a base without it
// replaces the last segment instead of going below it.
vesk::P<vesk::IURI> folderURI(const fs::path& path) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(path.string() + "/"));
}

}  // namespace

// Seven records give thirteen calls: each kind but 1 makes its own call and then a status call,
// while kind 1 makes the status call alone. The stream "audio" arrives as media 2, and the part
// "main" as "mainpage".
TEST(DvdStatus, RecordsBecomeListenerCallsInOrder) {
    vesk::P<CRecordingListener> listener = vesk::create<CRecordingListener>();
    const moviedisc::EncodeStatus records[] = {record(0), record(1), record(2, "movie0"), record(3, "main"),
                                               record(4, "movie1"), record(6), record(5, "x")};
    // The interface is a virtual base, so its address can differ from the object's; the pointer is
    // converted to the interface before it is handed over. The result 1 lets the engine go on.
    for (const auto& r : records) EXPECT_EQ(CMoviediscHandler::statusCallback(static_cast<IDiscCreatorListener*>(listener.get()), &r), 1);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{
                                   "progress 0.250000 12.000000", "status -1 0", "status -1 0", "A movie0 2 3 t",
                                   "status -1 0", "B mainpage 2 3 t", "status -1 0", "preview movie1 3 720x576 -2880",
                                   "status -1 0", "final", "status -1 0", "finalprogress x 3 0 0.500000", "status -1 0"}));
    // Aborted: 0 at once, and no other call for that record.
    listener->calls.clear();
    listener->aborted = true;
    EXPECT_EQ(CMoviediscHandler::statusCallback(static_cast<IDiscCreatorListener*>(listener.get()), &records[0]), 0);
    EXPECT_TRUE(listener->calls.empty());
    // Without a listener the callback still answers 1, so a run nobody watches is not taken for an
    // aborted one.
    EXPECT_EQ(CMoviediscHandler::statusCallback(nullptr, &records[0]), 1);
}

TEST(DvdCreator, TheEnginesFailureIsTheErrorAndTheFoldersStay) {
    fs::path root = tempFolder();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "dest");
    fs::create_directories(root / "work");
    std::ifstream in(BRM_TEST_DATA "/full_content.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Without the extras page the main page's buttons show a page the engine does not know.
    std::string broken = text.str();
    // If the fixture no longer holds this page, find gives npos and the erase below throws, so the
    // test cannot go on with an unbroken document.
    const size_t extras = broken.find("<page id=\"extras\"");
    broken.erase(extras, broken.find("</pages>") - extras);
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(broken, document);
    vesk::P<brm::discmenuxml::CContent> content = vesk::create<brm::discmenuxml::CContent>();
    content->read(document.FirstChildElement());

    vesk::P<moviedisc::handler::CMovieDiscHandler> engine(vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    vesk::P<dvd::CDiscCreator> creator = vesk::create<dvd::CDiscCreator>(engine);
    std::vector<vesk::P<vesk::IURI>> folders, files;
    try {
        creator->create(folderURI(root / "dest").get(), folderURI(root / "work").get(), &folders, &files, nullptr,
                        nullptr, nullptr, nullptr, content.get(), 1ull << 30, nullptr);
        // ADD_FAILURE records the failure without leaving the test, so the checks and the cleanup
        // below still run.
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getType().toStdString(), "Moviediscerror");
        EXPECT_THAT(e.getText().toStdString(), testing::StartsWith("String: "));
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("\nWhat: "));
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("\n\nXml:\n"));
        EXPECT_THAT(e.getText().toStdString(), HasSubstr("shows the unknown menu extras"));
    }
    // Both disc folders are made before the engine runs and are listed in folders even though
    // create throws. The count is checked before the second call, which is given the same vector.
    EXPECT_TRUE(fs::is_directory(root / "dest/VIDEO_TS"));
    EXPECT_TRUE(fs::is_directory(root / "dest/AUDIO_TS"));
    EXPECT_EQ(folders.size(), 2u);
    bool tempMade = false;
    for (const auto& entry : fs::directory_iterator(root / "work")) {
        std::string name = entry.path().filename().string();
        // Matches "tvl_", eight characters and "_tmp", 16 in all. The size is tested before
        // substr(12), which would throw on a name shorter than 12.
        tempMade |= name.rfind("tvl_", 0) == 0 && name.size() == 4 + 8 + 4 && name.substr(12) == "_tmp";
    }
    EXPECT_TRUE(tempMade);

    try {
        // The same creator is used again after its failure. A missing destination is refused with
        // its own message and is not created on the way.
        creator->create(folderURI(root / "missing").get(), folderURI(root / "work").get(), &folders, &files, nullptr,
                        nullptr, nullptr, nullptr, content.get(), 1ull << 30, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "destination dir is not a folder");
    }
    EXPECT_FALSE(fs::exists(root / "missing"));
    fs::remove_all(root);
}

TEST(DvdCreator, TitleFilesMoveIntoVideoTsAndOthersStay) {
    fs::path root = tempFolder();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "dest/VIDEO_TS");
    // Each file holds its own name as content, so a moved file can be recognised afterwards.
    // VIDEO_X shows that the name's beginning decides, not a known extension; menu.xml is the one
    // to stay behind.
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VIDEO_X", "menu.xml"})
        std::ofstream(root / "tmp" / name) << name;
    // A file of the same name already in place: the move has to replace it, not fail or keep the
    // old bytes.
    std::ofstream(root / "dest/VIDEO_TS/VTS_01_1.VOB") << "old";
    std::vector<vesk::P<vesk::IURI>> files;
    dvd::moveTitleFiles(vesk::String::fromStdString((root / "tmp").string()),
                        vesk::String::fromStdString((root / "dest").string()), &files);
    std::vector<std::string> written;
    for (auto& f : files) written.push_back(f->toUTF8String().toStdString());
    // The reported names are relative to the destination and sorted: BUP comes before IFO although
    // it was created later.
    EXPECT_EQ(written, (std::vector<std::string>{"VIDEO_TS/VIDEO_TS.BUP", "VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VIDEO_X",
                                                 "VIDEO_TS/VTS_01_0.IFO", "VIDEO_TS/VTS_01_1.VOB"}));
    std::ifstream replaced(root / "dest/VIDEO_TS/VTS_01_1.VOB");
    std::string body;
    replaced >> body;
    EXPECT_EQ(body, "VTS_01_1.VOB");
    EXPECT_TRUE(fs::exists(root / "tmp/menu.xml"));
    EXPECT_FALSE(fs::exists(root / "tmp/VTS_01_0.IFO"));
    fs::remove_all(root);
}

// Unlike moveTitleFiles, which adds to the folder that is there, placeTitleFiles exchanges the
// whole folder. The failing run comes first, so it meets the old disc untouched.
TEST(DvdCreator, ANewVideoTsReplacesTheOldOneWholeOnceItIsComplete) {
    fs::path root = tempFolder();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "dest/VIDEO_TS");
    // The old disc had a second title the new one lacks.
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_1.VOB", "VTS_02_1.VOB"})
        std::ofstream(root / "dest/VIDEO_TS" / name) << "old " << name;
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_1.VOB"}) std::ofstream(root / "tmp" / name) << "new " << name;
    const vesk::P<vesk::IURI> dest = folderURI(root / "dest");

    // A run whose files cannot be gathered leaves the old folder as it was, and nothing beside it.
    EXPECT_ANY_THROW(dvd::placeTitleFiles(vesk::String::fromStdString((root / "gone").string()), dest.get(), nullptr));
    // The iteration order of a directory is unspecified, so the names are sorted before they are
    // compared.
    auto names = [&](const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    // VIDEO_TS alone means that no half-built folder was left next to it.
    EXPECT_EQ(names(root / "dest"), std::vector<std::string>{"VIDEO_TS"});
    EXPECT_EQ(names(root / "dest/VIDEO_TS"), (std::vector<std::string>{"VIDEO_TS.IFO", "VTS_01_1.VOB", "VTS_02_1.VOB"}));
    EXPECT_EQ(textOf(root / "dest/VIDEO_TS/VTS_02_1.VOB"), "old VTS_02_1.VOB");

    std::vector<vesk::P<vesk::IURI>> files;
    dvd::placeTitleFiles(vesk::String::fromStdString((root / "tmp").string()), dest.get(), &files);
    EXPECT_EQ(names(root / "dest"), std::vector<std::string>{"VIDEO_TS"});
    // VTS_02_1.VOB has to be gone: a file-by-file merge would keep it and leave a title of the old
    // disc among the new ones.
    EXPECT_EQ(names(root / "dest/VIDEO_TS"), (std::vector<std::string>{"VIDEO_TS.IFO", "VTS_01_1.VOB"}));
    EXPECT_EQ(textOf(root / "dest/VIDEO_TS/VTS_01_1.VOB"), "new VTS_01_1.VOB");
    std::vector<std::string> written;
    for (auto& f : files) written.push_back(f->toUTF8String().toStdString());
    EXPECT_EQ(written, (std::vector<std::string>{"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_1.VOB"}));
    fs::remove_all(root);
}
