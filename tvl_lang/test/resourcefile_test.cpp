// The language file reader on hand-made files and on the shipped packs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "chf/ChunkFile.h"
#include "lang_test_support.h"
#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/String.h"

using namespace tvl_lang;
using namespace tvl_lang::test;

namespace {

// The file read from memory; the table's entries by key (the last read wins, as for the localizer).
struct Read {
    CResourceFile file;
    std::map<std::u16string, std::u16string> texts;
    // textOrEmpty gives the same empty string for an absent text and for a present but empty one,
    // so presence is kept in a map of its own.
    std::map<std::u16string, bool> present;
};

// Reads the bytes as a file and copies the table into the maps. Exceptions from the reader pass
// through, which the test of damaged files relies on.
void readInto(Read& read, const Bytes& bytes) {
    auto* root = new chf::CMemoryStream(bytes);
    // Declared before the read, so its destructor also runs when read throws.
    chf::TRef<chf::CMemoryStream> hold(root);
    read.file.read(root);
    CStringTable& table = read.file.getStringTable();
    // start() puts the cursor before the first entry, so next() must succeed once before current()
    // may be used.
    table.start();
    while (table.next()) {
        const CStringTableEntry& entry = table.current();
        read.texts[entry.key.textOrEmpty()] = entry.text.textOrEmpty();
        read.present[entry.key.textOrEmpty()] = entry.text.isPresent();
    }
}

// An unset variable gives an empty string, which the test of the shipped packs takes as the sign
// to skip.
std::string langDir() {
    const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
    return dir ? dir : "";
}

}  // namespace

TEST(ResourceFile, ReadsHeaderChunksAsLaidOut) {
    // The last four fields are the expected results. An empty string or 0 means that the reader
    // found nothing for that field.
    struct Case {
        const char* name;
        Bytes body;
        std::u16string tag, apid1, author;
        int32_t version;
    };
    // Position matters: a language chunk placed after "apid" is ignored, while "apid" itself is
    // still read. An "xdid" chunk holds a count and that many key and value pairs, applied in
    // order, so in the third case the author is set to "Ann" and then removed by the pair with a
    // null value. Bodies too short for a chunk header, which takes 12 bytes, give an empty result
    // and no exception.
    const Case cases[] = {
        {"every header chunk",
         cat({chunk("RSID", str(u"r")), languageChunk(u"de-DE"), chunk("apid", cat({str(u"App"), str(u"Pack")})),
              chunk("cmnt", str(u"c")),
              chunk("xdid", cat({int32Bytes(1), str(u"TVL_LANG_AUTHOR"), str(u"Ann")})),
              chunk("vers", int32Bytes(7))}),
         u"de-DE", u"App", u"Ann", 7},
        {"lang after apid is not found", cat({chunk("apid", cat({str(u"A"), str(u"B")})), languageChunk(u"de-DE")}),
         u"", u"A", u"", 0},
        {"a pair without value deletes the key",
         cat({chunk("xdid", cat({int32Bytes(3), str(u"TVL_LANG_AUTHOR"), str(u"Ann"), str(nullptr), str(u"x"),
                                 str(u"TVL_LANG_AUTHOR"), str(nullptr)}))}),
         u"", u"", u"", 0},
        {"body size 0", {}, u"", u"", u"", 0},
        {"body under 12 bytes", Bytes(11, 0), u"", u"", u"", 0},
    };
    for (const Case& c : cases) {
        Read read;
        readInto(read, container(c.body));
        EXPECT_EQ(std::u16string(read.file.getTagText()), c.tag) << c.name;
        EXPECT_EQ(read.file.getHeader().language.getText(), c.tag) << c.name;
        EXPECT_EQ(std::u16string(read.file.getApplicationId1()), c.apid1) << c.name;
        EXPECT_EQ(std::u16string(read.file.getAuthor()), c.author) << c.name;
        EXPECT_EQ(read.file.getHeader().version, c.version) << c.name;
        // None of the bodies has a STMP group, so the string table must stay empty.
        EXPECT_EQ(read.file.getStringTable().getCount(), 0) << c.name;
    }
}

// Tables of several groups are not merged: each group with a data chunk replaces the table before
// it, and a group without one leaves it alone.
TEST(ResourceFile, StringTablesOfTheGroups) {
    Bytes first = chunk("STMP", cat({languageChunk(u"de-DE"), chunk("data", table({{u"a", u"1", u"one"}, {u"b", u"2", u"two"}}))}));
    Bytes second = chunk("STMP", chunk("data", table({{u"c", u"", u"three"}, {u"d", nullptr, u"four"}})));
    Bytes withoutData = chunk("STMP", languageChunk(u"de-DE"));

    Read lastWins;
    readInto(lastWins, container(cat({first, second, withoutData})));
    // Two entries, not four: "c" and "d" of the second group have replaced "a" and "b", and the
    // third group, which has no data, cleared nothing.
    EXPECT_EQ(lastWins.texts.size(), 2u);
    EXPECT_TRUE(lastWins.present[u"c"]);  // count 1: present and empty
    EXPECT_EQ(lastWins.texts[u"c"], u"");
    EXPECT_FALSE(lastWins.present[u"d"]);  // count 0: absent

    Read noData;
    readInto(noData, container(cat({first, withoutData})));
    EXPECT_EQ(noData.texts[u"a"], u"1");
    EXPECT_EQ(noData.texts.size(), 2u);
}

// Checks the growth limit from both sides: 800 entries keep 1000 buckets, and entry 801 makes it
// 2000.
TEST(ResourceFile, FlagTwoIsClearedAndBucketsDoubleAfter800Entries) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < 801; ++i) {
        std::string digits = std::to_string(i);
        keys.push_back(u"k" + std::u16string(digits.begin(), digits.end()));
    }
    std::vector<Entry> entries;
    // The entries are built after keys has stopped growing, since a reallocation would invalidate
    // c_str() pointers taken earlier. The first entry gets flags 7, and the reader clears the bit
    // worth 2, so 5 must come back.
    for (size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i].c_str(), u"t", u"r", i == 0 ? 7u : 0u});

    Read upTo800;
    readInto(upTo800, container(chunk("STMP", chunk("data", table({entries.begin(), entries.begin() + 800})))));
    EXPECT_EQ(upTo800.file.getStringTable().getBucketCount(), 1000);

    Read all;
    readInto(all, container(chunk("STMP", chunk("data", table(entries)))));
    CStringTable& table = all.file.getStringTable();
    EXPECT_EQ(table.getBucketCount(), 2000);
    EXPECT_EQ(table.getCount(), 801);
    // The map holds one element per different key, so 801 here shows that no entry was lost or
    // read twice when the buckets doubled.
    EXPECT_EQ(all.texts.size(), 801u);
    table.start();
    while (table.next()) {
        // The walk makes no promise about order, so the entry with the special flags is searched
        // by its key.
        if (std::u16string(table.current().key.textOrEmpty()) == u"k0") {
            EXPECT_EQ(table.current().flags, 5u);
        }
    }
}

// Each file carries a count or size that its bytes can't back up, or a wrong identifier. The
// reader has to compare counts with what is left in the chunk before it reserves memory for them.
TEST(ResourceFile, DamagedFilesRaiseInsteadOfAllocating) {
    Bytes hugeString = int32Bytes(0x7fffffff);
    // A header that claims far more than the file holds, then a count that fits the claim only.
    Bytes claimsTooMuch = cat({Bytes{'c', 'm', 'n', 't'}, Bytes{0, 0, 0, 0, 0, 1, 0, 0}, int32Bytes(0x20000000)});
    Bytes negativeString = int32Bytes(-1);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"wrong identifier", container(languageChunk(u"de-DE"), "URESFILX")},
        {"string count past the chunk", container(chunk("cmnt", hugeString))},
        {"negative string count", container(chunk("cmnt", negativeString))},
        {"chunk claiming more than the file", container(claimsTooMuch)},
        {"entry count past the chunk", container(chunk("STMP", chunk("data", int32Bytes(100000000))))},
        {"negative entry count", container(chunk("STMP", chunk("data", int32Bytes(-5))))},
        {"pair count past the chunk", container(chunk("xdid", int32Bytes(1 << 30)))},
        {"short version chunk", container(chunk("vers", Bytes{1, 2}))},
        {"entry cut short", container(chunk("STMP", chunk("data", cat({int32Bytes(1), int32Bytes(0), int32Bytes(5),
                                                                         Bytes(10, 0), Bytes(6, 0)}))))},
    };
    for (const auto& c : cases) {
        Read read;
        // The exception type is part of the check: a std::bad_alloc from an attempt to reserve the
        // claimed size would fail the case.
        EXPECT_THROW(readInto(read, c.file), vesk::CException) << c.name;
    }
}

TEST(ResourceFile, ShippedPacksReadBack) {
    if (langDir().empty()) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(langDir())) {
        if (entry.path().extension() != ".tvllang") continue;
        ++files;
        CResourceFile file;
        // The converted string is held in a named variable, so the pointer from wc_str() stays
        // valid while read uses it.
        vesk::String path = vesk::String::fromStdString(entry.path().string()).toWChar();
        file.read(path.wc_str());
        std::string name = entry.path().stem().string();
        // The tag is the last five characters of the name, so "DivadAvidav-de-DE" gives "de-DE".
        // This needs a two-letter language and a two-letter country in each file name.
        std::string tag = name.substr(name.size() - 5);
        EXPECT_EQ(vesk::String(file.getTagText(), vesk::copyText).toStdString(), tag) << name;
        EXPECT_EQ(vesk::String(file.getAuthor(), vesk::copyText).toStdString(), "Frameloom developers") << name;
        EXPECT_GT(file.getStringTable().getCount(), 0) << name;
    }
    // Seven packs in two languages make 14 files.
    EXPECT_EQ(files, 14);

    Read german;
    CResourceFile& file = german.file;
    vesk::String path = vesk::String::fromStdString(langDir() + "/DivadAvidav-de-DE.tvllang").toWChar();
    file.read(path.wc_str());
    CStringTable& table = file.getStringTable();
    table.start();
    // Without this flag the test would pass when the key is not in the table, because the checks
    // inside the loop would never run.
    bool found = false;
    while (table.next()) {
        if (std::u16string(table.current().key.textOrEmpty()) != u"med.CTrackListBox.hint.snapstartpoint") continue;
        found = true;
        EXPECT_EQ(std::u16string(table.current().referenceText.textOrEmpty()), u"Snap to the starttime of an item");
        EXPECT_EQ(std::u16string(table.current().text.textOrEmpty()), u"An der Startzeit eines Elements einrasten");
    }
    EXPECT_TRUE(found);
}
