// The Unicode case table: the compiled-in mappings and the unpacking of packed data.
#include <gtest/gtest.h>

#include <vector>

#include "vesk/CharEncoding.h"

using namespace vesk;

namespace {

// Read during static initialisation of this program, before main: the table must already be there.
const uint32_t g_lowerAtStart = g_caseTable.toLower(0x41);

TEST(CaseTable, IsBuiltBeforeMain) {
    EXPECT_EQ(g_lowerAtStart, 0x61u);
    EXPECT_EQ(g_caseTable.size(), 0x2FA1Eu);
    EXPECT_EQ(g_caseTable.blockCount(), 17);
}

TEST(CaseTable, GivesTheSimpleMappingsOfUnicode4) {
    struct Case {
        uint32_t c, lower, upper;
    };
    const Case cases[] = {
        {0x0041, 0x0061, 0x0041},  {0x0061, 0x0061, 0x0041},  {0x0130, 0x0069, 0x0130},
        {0x0131, 0x0131, 0x0049},  {0x00FF, 0x00FF, 0x0178},  {0x0178, 0x00FF, 0x0178},
        {0x017F, 0x017F, 0x0053},  {0x01C5, 0x01C6, 0x01C4},  {0x03C2, 0x03C2, 0x03A3},
        {0x2126, 0x03C9, 0x2126},  {0x212A, 0x006B, 0x212A},  {0x00DF, 0x00DF, 0x00DF},
        {0x1E9E, 0x1E9E, 0x1E9E},  {0x10400, 0x10428, 0x10400}, {0x10428, 0x10428, 0x10400},
        {0x10A0, 0x10A0, 0x10A0},  {0x10D0, 0x10D0, 0x10D0},  {0xFF21, 0xFF41, 0xFF21},
        {0x0030, 0x0030, 0x0030},  {0x2FA1D, 0x2FA1D, 0x2FA1D}, {0x2FA1E, 0x2FA1E, 0x2FA1E},
        {0x10FFFF, 0x10FFFF, 0x10FFFF}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0x80000000, 0x80000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << c.c);
        EXPECT_EQ(g_caseTable.toLower(c.c), c.lower);
        EXPECT_EQ(g_caseTable.toUpper(c.c), c.upper);
    }
}

TEST(CaseTable, EveryMappingStaysInsideTheCodeSpace) {
    for (uint32_t c = 0; c < CUnicodeCaseTable::kSize; ++c) {
        ASSERT_LE(g_caseTable.toLower(c), 0x10FFFFu) << std::hex << c;
        ASSERT_LE(g_caseTable.toUpper(c), 0x10FFFFu) << std::hex << c;
    }
}

// ------------------------------------------------------------------------------------------
// unpackRuns

TEST(UnpackRuns, ReadsEveryRunForm) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int width;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"bare byte", {0x05, 0x7F}, 1, {0x05, 0x7F}},
        {"short run", {0xC2, 0x07}, 1, {7, 7, 7}},
        {"short run of a high byte", {0xC0, 0x90}, 1, {0x90}},
        {"bare word", {0x12, 0x34}, 2, {0x1234}},
        {"short run of words", {0xC1, 0x80, 0x01}, 2, {0x8001, 0x8001}},
        {"long run", {0x80, 0x00, 0x09}, 1, std::vector<uint16_t>(65, 9)},
        {"longest short run", {0xFF, 0x03}, 1, std::vector<uint16_t>(64, 3)},
        {"empty", {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> out(c.expected.size() + 1, 0xEEEE);
        EXPECT_TRUE(unpackRuns(c.data.data(), int(c.data.size()), c.width, out.data(), int(c.expected.size())));
        EXPECT_EQ(out.back(), 0xEEEE);  // nothing past count
        out.pop_back();
        EXPECT_EQ(out, c.expected);
    }
    // The longest long run: 16448 entries from three bytes.
    std::vector<uint16_t> big(16448);
    const uint8_t longest[] = {0xBF, 0xFF, 0x02};
    EXPECT_TRUE(unpackRuns(longest, 3, 1, big.data(), 16448));
    EXPECT_EQ(big.front(), 2);
    EXPECT_EQ(big.back(), 2);
}

TEST(UnpackRuns, RefusesMalformedData) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int width;
        int count;
    };
    const Case cases[] = {
        {"long header cut", {0x80}, 1, 65},
        {"value missing after header", {0xC2}, 1, 3},
        {"word cut", {0x12}, 2, 1},
        {"word cut after header", {0xC0, 0x12}, 2, 1},
        {"run past the end", {0xC3, 0x01}, 1, 3},
        {"long run past the end", {0x80, 0x00, 0x01}, 1, 64},
        {"data left over", {0x01, 0x02}, 1, 1},
        {"too short", {0x01}, 1, 2},
        {"nothing for one entry", {}, 1, 1},
        {"bad width", {0x01, 0x02, 0x03}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> out(size_t(c.count) + 1);
        EXPECT_FALSE(unpackRuns(c.data.data(), int(c.data.size()), c.width, out.data(), c.count));
    }
}

// ------------------------------------------------------------------------------------------
// Building a table from hand-packed data.

// One block whose entry 0x41 holds the packed word; every index names block 0.
struct PackedTable {
    std::vector<uint8_t> blocks;
    std::vector<uint8_t> lower;
    std::vector<uint8_t> upper;
    int blockCount = 1;

    explicit PackedTable(uint16_t word = 0x0020) {
        // 65 zeros, the word, 446 zeros.
        blocks = {0x80, 0x00, 0x00, 0x00, uint8_t(word >> 8), uint8_t(word), 0x81, 0x7D, 0x00, 0x00};
        if (word >= 0x8000) blocks = {0x80, 0x00, 0x00, 0x00, 0xC0, uint8_t(word >> 8), uint8_t(word), 0x81, 0x7D, 0x00, 0x00};
        lower = {0x81, 0x3D, 0x00};  // 382 times block 0
        upper = lower;
    }
    bool buildInto(CUnicodeCaseTable& t) const {
        return t.build(blocks.data(), int(blocks.size()), blockCount, lower.data(), int(lower.size()), upper.data(),
                       int(upper.size()));
    }
};

TEST(CaseTableBuild, ReadsDeltasAsFifteenBitSignedValues) {
    struct Case {
        uint16_t word;
        int delta;
    };
    const Case cases[] = {
        {0x0020, 32}, {0x3FFF, 16383}, {0x7FE0, -32}, {0x4000, -16384}, {0xFFE0, -32}, {0x8020, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        CUnicodeCaseTable t;
        ASSERT_TRUE(PackedTable(c.word).buildInto(t));
        EXPECT_EQ(t.size(), CUnicodeCaseTable::kSize);
        EXPECT_EQ(t.toLower(0x41), uint32_t(0x41 + c.delta));
        EXPECT_EQ(t.toUpper(0x241), uint32_t(0x241 + c.delta));  // the same block again
        EXPECT_EQ(t.toLower(0x42), 0x42u);
        t.clear();
        EXPECT_EQ(t.size(), 0u);
        EXPECT_EQ(t.toLower(0x41), 0x41u);
    }
}

TEST(CaseTableBuild, MalformedDataLeavesTheTableEmpty) {
    struct Case {
        const char* what;
        void (*spoil)(PackedTable&);
    };
    const Case cases[] = {
        {"blocks cut", [](PackedTable& p) { p.blocks.pop_back(); }},
        {"blocks left over", [](PackedTable& p) { p.blocks.push_back(0x00); }},
        {"one block too many announced", [](PackedTable& p) { p.blockCount = 2; }},
        {"no blocks", [](PackedTable& p) { p.blockCount = 0; }},
        {"lower index too short", [](PackedTable& p) { p.lower = {0x81, 0x3C, 0x00}; }},
        {"upper index too long", [](PackedTable& p) { p.upper = {0x81, 0x3E, 0x00}; }},
        {"upper index cut", [](PackedTable& p) { p.upper = {0x81}; }},
        {"index names a missing block", [](PackedTable& p) { p.lower = {0x81, 0x3C, 0x00, 0x01}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUnicodeCaseTable t;
        ASSERT_TRUE(PackedTable().buildInto(t));
        ASSERT_EQ(t.toLower(0x41), 0x61u);
        PackedTable bad;
        c.spoil(bad);
        EXPECT_FALSE(bad.buildInto(t));
        EXPECT_EQ(t.size(), 0u);
        EXPECT_EQ(t.blockCount(), 0);
        EXPECT_EQ(t.toLower(0x41), 0x41u);
        EXPECT_EQ(t.toUpper(0x61), 0x61u);
    }
}

}  // namespace
