// Loading a language of 20,000 texts: the pack's file read into the localizer, against gettext
// opening a .mo file of the same texts in a fresh domain and looking every key up once.
#include <benchmark/benchmark.h>

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tvl_lang_manager/LanguageManager.h"
#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/StringLocalizer.h"
#include "vesk/URI.h"

namespace {

// Generates one set of English and German texts, writes it to a temporary folder as a language
// pack and as a gettext catalogue, and times reading each. The texts and the folder are built on
// first use, outside the timed parts, and shared by the rows until the process ends. Rows report
// texts per second.
constexpr int kEntries = 20000;
namespace fs = std::filesystem;

// Parallel lists: one index names the same text in all three. Index 100 has the key
// med.CBenchDialog3.text100, as 100 % 97 is 3; the trailing index keeps keys unique.
struct Texts {
    std::vector<std::string> keys, english, german;
};

const Texts& texts() {
    static const Texts t = [] {
        Texts out;
        for (int i = 0; i < kEntries; ++i) {
            out.keys.push_back("med.CBenchDialog" + std::to_string(i % 97) + ".text" + std::to_string(i));
            out.english.push_back("The text number " + std::to_string(i) + " of the benchmark dialog");
            out.german.push_back("Der Text Nummer " + std::to_string(i) + " des Messdialogs");
        }
        return out;
    }();
    return t;
}

void put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// The length counts 16-bit units including the terminator: "Deutsch" is written as 8 and then 16
// bytes. The zero high byte is right only for ASCII input.
void putString(std::string& out, const std::string& ascii) {
    put32(out, uint32_t(ascii.size() + 1));
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    out.append(2, '\0');
}

// The id must have at least four characters. The size covers the data alone, not the 12 bytes of
// id and size, so a nested chunk adds 12 to its parent's size.
std::string chunk(const char* id, const std::string& data) {
    std::string out(id, 4);
    uint64_t size = data.size();
    out.append(reinterpret_cast<const char*>(&size), 8);
    return out + data;
}

std::string languageFile() {
    std::string lang;
    for (const char* text : {"de-DE", "Deutsch", "Deutschland"}) putString(lang, text);
    std::string table;
    put32(table, kEntries);
    for (int i = 0; i < kEntries; ++i) {
        put32(table, 0);
        putString(table, texts().keys[size_t(i)]);
        putString(table, texts().german[size_t(i)]);
        putString(table, texts().english[size_t(i)]);
        put32(table, 0);
    }
    std::string body = chunk("lang", lang) + chunk("STMP", chunk("data", table));
    std::string file = "URESFILE";
    uint64_t size = body.size();
    file.append(reinterpret_cast<const char*>(&size), 8);
    return file + body;
}

std::string moFile() {
    std::vector<std::pair<std::string, std::string>> messages{{"", "Content-Type: text/plain; charset=UTF-8\n"}};
    for (int i = 0; i < kEntries; ++i) messages.emplace_back(texts().keys[size_t(i)], texts().german[size_t(i)]);
    // The catalogue has no hash table, so gettext finds keys by binary search and needs them
    // sorted. The empty key, whose text declares the charset, comes first.
    std::sort(messages.begin(), messages.end());
    // Where the string bytes begin: 28 bytes of header plus two tables of 8 bytes per message.
    // With 20,001 messages the second table starts at 160,036 and the strings at 320,044.
    const uint32_t n = uint32_t(messages.size()), strings = 28 + 16 * n;
    std::string head, data;
    for (uint32_t v : {0x950412deu, 0u, n, 28u, 28 + 8 * n, 0u, 0u}) put32(head, v);
    std::string originals, translations;
    // All keys are written first, then all translations, into one block, so offsets run on across
    // the passes. The recorded length leaves out the terminating zero.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [id, text] : messages) {
            const std::string& s = pass == 0 ? id : text;
            put32(pass == 0 ? originals : translations, uint32_t(s.size()));
            put32(pass == 0 ? originals : translations, strings + uint32_t(data.size()));
            data += s;
            data.push_back('\0');
        }
    }
    return head + originals + translations + data;
}

struct Folder {
    fs::path root;
    Folder() {
        char pattern[] = "/tmp/bench_tvl_lang_XXXXXX";
        // mkdtemp writes the final name into its argument, hence the writable array.
        root = mkdtemp(pattern);
        std::ofstream(root / "bench-de-DE.tvllang", std::ios::binary) << languageFile();
        fs::create_directories(root / "de" / "LC_MESSAGES");
        std::ofstream(root / "de" / "LC_MESSAGES" / "bench.mo", std::ios::binary) << moFile();
    }
    ~Folder() { fs::remove_all(root); }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_LanguagePackIntoLocalizer(benchmark::State& state) {
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(folder().root.string() + "/"));
    auto pack = vesk::create<tvl_lang::CLanguagePack>(uri.get(), vesk::String("bench"));
    for (auto _ : state) {
        if (!pack->load(tvl_lang::languageDeDE())) state.SkipWithError("the pack did not load");
    }
    // Looks one text up through the global localizer, which shows that loading delivered the
    // German texts there.
    vesk::String probe = vesk::getGlobal<vesk::IStringLocalizer>()->localize(
        vesk::String::fromStdString(texts().keys[5]), vesk::String());
    if (probe.isNull() || probe.toStdString() != texts().german[5]) state.SkipWithError("wrong text");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LanguagePackIntoLocalizer)->Unit(benchmark::kMillisecond);

// The reading alone, without the localizer: what the language library itself costs.
void BM_LanguageFileReadOnly(benchmark::State& state) {
    vesk::String path = vesk::String::fromStdString((folder().root / "bench-de-DE.tvllang").string()).toWChar();
    for (auto _ : state) {
        // A new object each round, so building and freeing its contents is timed too.
        tvl_lang::CResourceFile file;
        file.read(path.wc_str());
        benchmark::DoNotOptimize(file.getStringTable().getCount());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LanguageFileReadOnly)->Unit(benchmark::kMillisecond);

void BM_GettextMoLoadAndLookUp(benchmark::State& state) {
    // gettext does not translate in the C locale, so a real one must be set first.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        state.SkipWithError("de_DE.UTF-8 is not installed");
        return;
    }
    setenv("LANGUAGE", "de", 1);
    int round = 0;
    for (auto _ : state) {
        // A fresh domain each round, so that gettext opens and reads the file again.
        state.PauseTiming();
        std::string domain = "bench" + std::to_string(round++);
        fs::path target = folder().root / "de" / "LC_MESSAGES" / (domain + ".mo");
        if (!fs::exists(target)) fs::create_symlink(folder().root / "de" / "LC_MESSAGES" / "bench.mo", target);
        state.ResumeTiming();
        bindtextdomain(domain.c_str(), folder().root.c_str());
        size_t found = 0;
        // dgettext returns the key's own pointer when it has no translation, so comparing pointers
        // is enough. The first lookup in a domain is what opens its file.
        for (const std::string& key : texts().keys) found += dgettext(domain.c_str(), key.c_str()) != key.c_str();
        benchmark::DoNotOptimize(found);
        if (found != size_t(kEntries)) state.SkipWithError("gettext did not translate");
    }
    std::setlocale(LC_ALL, "C");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_GettextMoLoadAndLookUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
