// UTF-8 <-> UTF-16 conversion and text search of vesk strings, beside iconv and std::u16string_view, and the
// case-insensitive search beside ICU's folding search where ICU is installed.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef VESK_STRING_BENCH_ICU
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#endif

#include "vesk/String.h"
#include "vesk_bench_ratio.h"

namespace {

// Mixed European text with some Greek, CJK and emoji, so that every UTF-8 sequence length occurs.
std::u16string makeText(size_t minUnits) {
    static const char16_t* words[] = {u"Stra\u00dfe", u"caf\u00e9", u"na\u00efve", u"the", u"quick",
                                      u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", u"\u65e5\u672c\u8a9e", u"brown",
                                      u"\U0001F600", u"fox", u"jumps", u"\u00fcber", u"lazy", u"dog"};
    // Fixed arithmetic picks the words, with no random source, so every run measures the same
    // text.
    std::u16string out;
    size_t i = 0;
    // Whole words and separators are appended, so the result can run a few units past minUnits but
    // never ends inside a surrogate pair.
    while (out.size() < minUnits) {
        out += words[i % (sizeof(words) / sizeof(words[0]))];
        out += (i % 11 == 10) ? u".\n" : u" ";
        // Steps i through 0, 3, 24, 171, which pick words 0, 3, 10 and 3 of the fourteen. The
        // remainder below keeps i under 1000003, so the multiplication cannot overflow.
        i = i * 7 + 3;
        i %= 1000003;
    }
    return out;
}

// One text in four forms: utf16 and utf8 feed the peers, wide and narrow the vesk strings. Each
// form is derived from the one before, so the order in the constructor matters.
struct Data {
    std::u16string utf16;
    std::string utf8;
    vesk::String wide;
    vesk::String narrow;
    explicit Data(size_t units) {
        utf16 = makeText(units);
        // No word in the list contains this needle, in either case, so a search has to pass over
        // the whole text before it matches.
        utf16 += u"Zielwort";
        wide = vesk::String::copyFromWChar(utf16.c_str(), int(utf16.size()));
        narrow = wide.toUTF8();
        utf8 = narrow.toStdString();
    }
};

const Data& data(int64_t units) {
    // Both texts are built on the first call, whichever size is asked for, and then shared by all
    // benchmarks. Callers get a const reference and must not change them.
    static Data small(256), large(64 * 1024);
    return units <= 256 ? small : large;
}

// Owns one conversion descriptor from construction to destruction, so it must not be copied: two
// copies would close the same descriptor. If iconv_open fails, the constructor throws and the
// destructor does not run.
struct Iconv {
    iconv_t cd;
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == iconv_t(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(cd); }
    size_t run(const void* in, size_t inBytes, void* out, size_t outBytes) {
        // With null buffers iconv returns the descriptor to its initial state, so a round does not
        // depend on what the previous one left behind.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a non-const pointer to the input although it only advances the pointer and
        // leaves the bytes alone.
        char* ip = const_cast<char*>(static_cast<const char*>(in));
        char* op = static_cast<char*>(out);
        size_t left = outBytes;
        // The failure value covers malformed input, a sequence cut off at the end and a full
        // output buffer, so a buffer that is too small throws instead of giving a short result. On
        // success, left holds the unused bytes.
        if (iconv(cd, &ip, &inBytes, &op, &left) == size_t(-1)) throw std::runtime_error("iconv failed");
        return outBytes - left;
    }
};

// ---- UTF-8 to UTF-16

void BM_Utf8ToUtf16_vesk(benchmark::State& state) {
    const Data& d = data(state.range(0));
    // Naming the byte order keeps iconv from putting a byte order mark in front of the output.
    Iconv cv("UTF-16LE", "UTF-8");
    // Two bytes for each UTF-16 unit of the known result, plus some room to spare. The buffer is
    // allocated once, outside the timed work.
    std::vector<char> out(d.utf16.size() * 2 + 16);
    benchratio::runOurs(
        state, benchratio::key("utf8to16", state.range(0)),
        [&] {
            // The result string is made and released within the round, so its cost counts for
            // vesk, while iconv writes into a buffer that is reused.
            vesk::String w = d.narrow.toWChar();
            benchmark::DoNotOptimize(w.get());
        },
        [&] { benchmark::DoNotOptimize(cv.run(d.utf8.data(), d.utf8.size(), out.data(), out.size())); });
    // Counts the bytes of the UTF-8 source, as the iconv benchmark does, so the two throughput
    // figures can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf8.size()));
}

void BM_Utf8ToUtf16_iconv(benchmark::State& state) {
    const Data& d = data(state.range(0));
    Iconv cv("UTF-16LE", "UTF-8");
    std::vector<char> out(d.utf16.size() * 2 + 16);
    benchratio::runPeer(state, benchratio::key("utf8to16", state.range(0)),
                        [&] { benchmark::DoNotOptimize(cv.run(d.utf8.data(), d.utf8.size(), out.data(), out.size())); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf8.size()));
}

// ---- UTF-16 to UTF-8

void BM_Utf16ToUtf8_vesk(benchmark::State& state) {
    const Data& d = data(state.range(0));
    Iconv cv("UTF-8", "UTF-16LE");
    // The UTF-8 form of the text already exists, so its size gives the exact space needed, with 16
    // bytes to spare.
    std::vector<char> out(d.utf8.size() + 16);
    benchratio::runOurs(
        state, benchratio::key("utf16to8", state.range(0)),
        [&] {
            vesk::String u = d.wide.toUTF8();
            benchmark::DoNotOptimize(u.get());
        },
        [&] { benchmark::DoNotOptimize(cv.run(d.utf16.data(), d.utf16.size() * 2, out.data(), out.size())); });
    // The source is UTF-16 here, hence two bytes per unit.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

void BM_Utf16ToUtf8_iconv(benchmark::State& state) {
    const Data& d = data(state.range(0));
    Iconv cv("UTF-8", "UTF-16LE");
    std::vector<char> out(d.utf8.size() + 16);
    benchratio::runPeer(state, benchratio::key("utf16to8", state.range(0)), [&] {
        benchmark::DoNotOptimize(cv.run(d.utf16.data(), d.utf16.size() * 2, out.data(), out.size()));
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

// ---- search for a text that only occurs at the end

void findWithView(const std::u16string_view& hay) {
    // Makes the compiler treat the text as possibly seen elsewhere, so it is less free to work the
    // search out once and reuse the answer.
    benchmark::DoNotOptimize(hay.data());
    benchmark::DoNotOptimize(hay.find(u"Zielwort"));
}

void BM_IndexOf_vesk_utf16(benchmark::State& state) {
    const Data& d = data(state.range(0));
    const std::u16string_view hay(d.utf16);
    benchratio::runOurs(
        state, benchratio::key("find", state.range(0)), [&] { benchmark::DoNotOptimize(d.wide->indexOf(u"Zielwort", 0)); }, [&] { findWithView(hay); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

void BM_IndexOf_vesk_utf8(benchmark::State& state) {
    const Data& d = data(state.range(0));
    // Converted before the timing starts, so the rounds pay for the search alone.
    const vesk::String needle = vesk::String(u"Zielwort").toUTF8();
    const std::u16string_view hay(d.utf16);
    benchratio::runOurs(
        state, benchratio::key("find", state.range(0)), [&] { benchmark::DoNotOptimize(d.narrow->indexOf(needle.get(), 0)); }, [&] { findWithView(hay); });
    // Uses the UTF-16 size although the UTF-8 form is searched, so the rate refers to the same
    // text as in the other "find" benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

void BM_IndexOfIgnoreCase_vesk_utf16(benchmark::State& state) {
    const Data& d = data(state.range(0));
    const std::u16string_view hay(d.utf16);
    // The peer is the exact, case-sensitive search, so this comparison includes the price of
    // ignoring case. The one against an equal task is the ICU benchmark below.
    benchratio::runOurs(
        state, benchratio::key("find", state.range(0)), [&] { benchmark::DoNotOptimize(d.wide->indexOfIgnoreCase(u"ZIELWORT", 0)); },
        [&] { findWithView(hay); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

#ifdef VESK_STRING_BENCH_ICU
// The same case-insensitive search with ICU as a program would write it: the haystack folded, then searched
// for the folded needle.
struct IcuFolded {
    std::u16string needle;
    std::vector<UChar> folded;
    // The needle is folded once here; find then folds only the haystack on each call.
    IcuFolded() : needle(fold(u"ZIELWORT")) {}
    static std::u16string fold(const std::u16string& text) {
        // Full case folding can turn one unit into as many as three, and one more leaves room for
        // the terminator: the 8 units of the needle get a buffer of 25.
        std::u16string out(text.size() * 3 + 1, u'\0');
        UErrorCode error = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                                        U_FOLD_CASE_DEFAULT, &error);
        // Drops the unused tail, since the needle's size is later passed to the search as its
        // length.
        out.resize(size_t(n));
        return out;
    }
    const UChar* find(const std::u16string& hay) {
        // The vector is kept between calls, so repeated searches of the same text reuse its
        // memory.
        folded.resize(hay.size() * 3 + 1);
        UErrorCode error = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(folded.data(), int32_t(folded.size()),
                                        reinterpret_cast<const UChar*>(hay.data()), int32_t(hay.size()),
                                        U_FOLD_CASE_DEFAULT, &error);
        // Gives a pointer into folded, or null when nothing matches. The next call overwrites that
        // buffer, so the pointer must not be kept.
        return u_strFindFirst(folded.data(), n, reinterpret_cast<const UChar*>(needle.data()), int32_t(needle.size()));
    }
};

// indexOfIgnoreCase beside ICU's case folding and search, which does the same work.
void BM_IndexOfIgnoreCase_vesk_utf16_beside_icu(benchmark::State& state) {
    const Data& d = data(state.range(0));
    IcuFolded icu;
    // Checks before timing that ICU finds the needle at all. This untimed call also gives the
    // folded buffer its full size, so the timed rounds do not allocate it.
    if (!icu.find(d.utf16)) {
        state.SkipWithError("ICU does not find the text");
        return;
    }
    benchratio::runOurs(
        state, benchratio::key("findnocase", state.range(0)),
        [&] { benchmark::DoNotOptimize(d.wide->indexOfIgnoreCase(u"ZIELWORT", 0)); },
        [&] { benchmark::DoNotOptimize(icu.find(d.utf16)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

void BM_IndexOfIgnoreCase_icu(benchmark::State& state) {
    const Data& d = data(state.range(0));
    IcuFolded icu;
    benchratio::runPeer(state, benchratio::key("findnocase", state.range(0)),
                        [&] { benchmark::DoNotOptimize(icu.find(d.utf16)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}
#endif

// The exact search in the standard library, run as the peer under the key "find" that the three
// vesk search benchmarks against it also use.
void BM_IndexOf_u16string_view(benchmark::State& state) {
    const Data& d = data(state.range(0));
    const std::u16string_view hay(d.utf16);
    benchratio::runPeer(state, benchratio::key("find", state.range(0)), [&] { findWithView(hay); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.utf16.size() * 2));
}

}  // namespace

// The arguments must suit data(), which maps 256 to the small text and anything above it to the
// large one.
BENCHMARK(BM_Utf8ToUtf16_iconv)->Arg(256)->Arg(65536);
BENCHMARK(BM_Utf8ToUtf16_vesk)->Arg(256)->Arg(65536);
BENCHMARK(BM_Utf16ToUtf8_iconv)->Arg(256)->Arg(65536);
BENCHMARK(BM_Utf16ToUtf8_vesk)->Arg(256)->Arg(65536);
BENCHMARK(BM_IndexOf_u16string_view)->Arg(256)->Arg(65536);
BENCHMARK(BM_IndexOf_vesk_utf16)->Arg(256)->Arg(65536);
BENCHMARK(BM_IndexOf_vesk_utf8)->Arg(256)->Arg(65536);
BENCHMARK(BM_IndexOfIgnoreCase_vesk_utf16)->Arg(256)->Arg(65536);
#ifdef VESK_STRING_BENCH_ICU
BENCHMARK(BM_IndexOfIgnoreCase_icu)->Arg(256)->Arg(65536);
BENCHMARK(BM_IndexOfIgnoreCase_vesk_utf16_beside_icu)->Arg(256)->Arg(65536);
#endif

BENCHMARK_MAIN();
