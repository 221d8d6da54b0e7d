// Parsing and printing a 1 MB JSON text and a 5 MB XML text, generated here, with the foundation's
// classes beside nlohmann-json and TinyXML used directly (each vesk row shows its ratio to the peer).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include <nlohmann/json.hpp>
#include <tinyxml.h>

#include "vesk/Json.h"
#include "vesk/MemoryStream.h"
#include "vesk/XmlDocument.h"
#include "vesk_bench_ratio.h"

using namespace vesk;

namespace {

const std::string& jsonText() {
    static const std::string text = [] {
        std::string s = "{\"items\": [";
        for (int i = 0; s.size() < 1000000; ++i) {
            if (i) s += ", ";
            s += "{\"id\": " + std::to_string(i) + ", \"name\": \"Picture " + std::to_string(i) +
                 " \\\"quoted\\\"\", \"ratio\": " + std::to_string(i) + ".25, \"shown\": true, \"tags\": [\"a\", \"b\"]}";
        }
        return s + "], \"version\": 3}";
    }();
    return text;
}

const std::string& xmlText() {
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<project>\n";
        for (int i = 0; s.size() < 5000000; ++i)
            s += "\t<slide id=\"" + std::to_string(i) + "\" duration=\"4.5\" title=\"Slide &amp; " + std::to_string(i) +
                 "\">\n\t\t<image file=\"/home/user/Pictures/IMG_" + std::to_string(i) +
                 ".jpg\" />\n\t\t<text>Caption " + std::to_string(i) + "</text>\n\t</slide>\n";
        return s + "</project>\n";
    }();
    return text;
}

P<IInStream> streamOf(const std::string& bytes) {
    P<CMemoryIOStream> in = create<CMemoryIOStream>();
    in->write(bytes.data(), int32_t(bytes.size()));
    in->seek(0);
    return in;
}

void parseJsonWithNlohmann() { benchmark::DoNotOptimize(nlohmann::json::parse(jsonText())); }

void BM_Json_Parse_Vesk(benchmark::State& state) {
    const String text = String::fromStdString(jsonText());
    benchratio::runOurs(state, "jsonparse", [&] { benchmark::DoNotOptimize(parseJson(text)); }, parseJsonWithNlohmann);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jsonText().size()));
}

void BM_Json_Parse_Nlohmann(benchmark::State& state) {
    benchratio::runPeer(state, "jsonparse", parseJsonWithNlohmann);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jsonText().size()));
}

// Our print of a freshly parsed tree of the text beside nlohmann's of the same text.
void printJsonBesideNlohmann(benchmark::State& state) {
    P<IVariant> tree = parseJson(String::fromStdString(jsonText()));
    nlohmann::json peer = nlohmann::json::parse(jsonText());
    benchratio::runOurs(
        state, "jsonprint", [&] { benchmark::DoNotOptimize(CJsonPrinter::printToString(tree.get(), false)); },
        [&] { benchmark::DoNotOptimize(peer.dump()); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jsonText().size()));
}

void BM_Json_Print_Vesk(benchmark::State& state) { printJsonBesideNlohmann(state); }

void BM_Json_Print_Nlohmann(benchmark::State& state) {
    nlohmann::json tree = nlohmann::json::parse(jsonText());
    benchratio::runPeer(state, "jsonprint", [&] { benchmark::DoNotOptimize(tree.dump()); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jsonText().size()));
}

// The print of a tree parsed after an XML document was read whole and released: the tree's pooled
// objects then lie where the document's were, scattered, instead of one after another on fresh slabs.
// Beside the row above it shows what the place of the blocks costs the print.
void BM_Json_Print_Vesk_AfterXml(benchmark::State& state) {
    // Documents and trees come and go in turn, as in a run of all rows.
    const String json = String::fromStdString(jsonText());
    for (int round = 0; round < 3; ++round) {
        P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
        doc->load(streamOf(xmlText()));
        P<CXmlNode> root = doc->getRootElement();
        for (int32_t i = 0, n = root->getChildCount(); i < n; ++i) benchmark::DoNotOptimize(root->getChildAt(i)->getChildCount());
        for (int parse = 0; parse < 3; ++parse) benchmark::DoNotOptimize(parseJson(json));
    }
    printJsonBesideNlohmann(state);
}

void parseXmlWithTinyXml() {
    TiXmlDocument doc;
    doc.Parse(xmlText().c_str(), nullptr, TIXML_ENCODING_UTF8);
    benchmark::DoNotOptimize(doc.RootElement());
}

// Every node and attribute of the tree, as a reader of the whole document meets them.
size_t walkTinyXml(const TiXmlNode* node) {
    size_t seen = node->ValueStr().size();
    if (const TiXmlElement* element = node->ToElement())
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            seen += a->NameTStr().size() + a->ValueStr().size();
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) seen += walkTinyXml(child);
    return seen;
}

size_t walkVesk(CXmlNode* node) {
    size_t seen = size_t(node->getValue().length());
    P<IEnum> properties = node->getProperties();
    while (properties->hasMore()) {
        P<IBase> item = properties->next();
        auto* property = dynamicCast<CXmlProperty>(item.get());
        seen += size_t(property->getName().length() + property->getValue().length());
    }
    for (int32_t i = 0, n = node->getChildCount(); i < n; ++i) seen += walkVesk(node->getChildAt(i));
    return seen;
}

void parseAndWalkWithTinyXml() {
    TiXmlDocument doc;
    doc.Parse(xmlText().c_str(), nullptr, TIXML_ENCODING_UTF8);
    benchmark::DoNotOptimize(walkTinyXml(doc.RootElement()));
}

void printWithTinyXml(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    doc.Accept(&printer);
    benchmark::DoNotOptimize(printer.Size());
}

void BM_Xml_Parse_Vesk(benchmark::State& state) {
    benchratio::runOurs(
        state, "xmlparse",
        [&] {
            P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
            doc->load(streamOf(xmlText()));
            benchmark::DoNotOptimize(doc->getRootElement());
        },
        parseXmlWithTinyXml);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

void BM_Xml_Parse_TinyXml(benchmark::State& state) {
    benchratio::runPeer(state, "xmlparse", parseXmlWithTinyXml);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

// The load alone leaves the elements' insides unread; this row reads every node and attribute too.
void BM_Xml_ParseAndWalk_Vesk(benchmark::State& state) {
    benchratio::runOurs(
        state, "xmlparsewalk",
        [&] {
            P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
            doc->load(streamOf(xmlText()));
            benchmark::DoNotOptimize(walkVesk(doc->getRootElement().get()));
        },
        parseAndWalkWithTinyXml);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

void BM_Xml_ParseAndWalk_TinyXml(benchmark::State& state) {
    benchratio::runPeer(state, "xmlparsewalk", parseAndWalkWithTinyXml);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

// The documents the print rows print, read once before any row runs and walked whole: the foundation
// reads an element's content when it is first asked for, so the first print used to build most of the
// tree in its timed round. A 5 MB tree is some 300,000 small blocks, and how near each other they lie
// (the printers walk them) hung on what the rows before had left on the heap: up to 2.5 times the
// time for either printer.
struct PrintedDocuments {
    P<CXmlDocument> ours = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
    TiXmlDocument peer;
    PrintedDocuments() {
        peer.Parse(xmlText().c_str(), nullptr, TIXML_ENCODING_UTF8);
        ours->load(streamOf(xmlText()));
        benchmark::DoNotOptimize(walkVesk(ours->getRootElement().get()));
    }
};

PrintedDocuments* g_printed = nullptr;

void BM_Xml_Print_Vesk(benchmark::State& state) {
    const P<CXmlDocument>& doc = g_printed->ours;
    const TiXmlDocument& peer = g_printed->peer;
    benchratio::runInTurn(
        state,
        [&] {
            P<CMemoryIOStream> out = create<CMemoryIOStream>();
            doc->save(P<IOutStream>(out));
            benchmark::DoNotOptimize(out->getSize());
        },
        [&] { printWithTinyXml(peer); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

void BM_Xml_Print_TinyXml(benchmark::State& state) {
    benchratio::runPeer(state, "xmlprint", [&] { printWithTinyXml(g_printed->peer); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xmlText().size()));
}

}  // namespace

BENCHMARK(BM_Json_Parse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Parse_Vesk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Print_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Print_Vesk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_Print_Vesk_AfterXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_Parse_TinyXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_Parse_Vesk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_ParseAndWalk_TinyXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_ParseAndWalk_Vesk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_Print_TinyXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xml_Print_Vesk)->Unit(benchmark::kMillisecond);

// A 5 MB text is past glibc's first mmap threshold, which its first free raises: whether a round's
// buffers were mapped afresh (a page fault per 4 KB) or came from the heap hung on which row ran
// first, and swung the print rows' ratio between 0.4 and 1.5. Fixed thresholds keep every buffer on
// the heap and never give it back, so each round of either side meets the same allocator.
int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the most glibc takes
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    PrintedDocuments printed;
    g_printed = &printed;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
