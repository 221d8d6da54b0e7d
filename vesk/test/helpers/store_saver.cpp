// Child process for the crash test: saves a value store over and over until it is killed.
// Usage: vesk_helper_store_saver xml|json <path>. Prints "saving" when it starts to save.
#include <cstdio>
#include <cstring>
#include <string>

#include "vesk/Exception.h"
#include "vesk/JsonValueStore.h"
#include "vesk/XmlValueStore.h"

using namespace vesk;

namespace {

constexpr int kValues = 40;

// Shorter for JSON, whose parser is slower; the test expects these sizes.
String payload(long generation, bool xml) {
    std::string text = "g" + std::to_string(generation) + ":";
    text.resize(xml ? 1000 : 200, 'x');
    return String::fromStdString(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s xml|json <path>\n", argv[0]);
        return 2;
    }
    try {
        P<IURI> uri = uriFromPath(String::fromStdString(argv[2]));
        const bool xml = std::strcmp(argv[1], "xml") == 0;
        P<IValueStore> store;
        if (xml)
            store = create<CXmlValueStore>(*uri, kValueStoreReadWrite);
        else
            store = create<CJsonValueStore>(*uri, kValueStoreReadWrite);
        std::printf("saving\n");
        std::fflush(stdout);
        for (long generation = 1;; ++generation) {
            // The XML store rewrites its file on every change, the JSON store on flush.
            for (int i = 0; i < kValues; ++i) store->setString(String::fromInt(i).plusWide(u"v"), payload(generation, xml));
            store->flush();
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
