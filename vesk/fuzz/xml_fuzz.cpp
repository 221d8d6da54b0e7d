// Fuzz target of the XML readers: the XML document (read, printed and read again) and the XML value-store
// file (read and walked through its names and sub-stores). Any text must read or raise the foundation's
// errors, without touching memory outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/URI.h"
#include "vesk/XmlDocument.h"
#include "vesk/XmlValueStore.h"

using namespace vesk;

namespace {

// The value store reads its file, so each input is written to one file in a private folder.
const std::string& storeFile() {
    static const std::string file = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk_xml_fuzz.XXXXXX";
        const char* folder = ::mkdtemp(pattern.data());
        if (!folder) std::abort();
        static std::string made = folder;
        std::atexit([] {
            ::unlink((made + "/store.xml").c_str());
            ::rmdir(made.c_str());
        });
        return made + "/store.xml";
    }();
    return file;
}

void writeAll(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) std::abort();
        data += n;
        size -= size_t(n);
    }
    ::close(fd);
}

void walk(IValueStore* store, int depth) {
    P<IEnum> values = store->getValueNames();
    while (values->hasMore()) {
        String name(dynamicCast<IString>(values->next().get()));
        store->getString(name, String());
        store->getInt(name, 0);
        store->getDouble(name, 0.0);
    }
    if (depth >= 8) return;
    P<IEnum> subStores = store->getSubStoreNames();
    while (subStores->hasMore()) {
        String name(dynamicCast<IString>(subStores->next().get()));
        P<IValueStore> child = store->getSubStore(name, kValueStoreRead);
        if (child) walk(child.get(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    try {
        auto in = create<CMemoryIOStream>(create<CMemoryBlock>(int32_t(size), data), nullptr);
        P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
        doc->load(P<IInStream>(in));
        auto out = create<CMemoryIOStream>();
        doc->save(P<IOutStream>(out));
        out->seek(0);
        P<CXmlDocument> again = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
        again->load(P<IInStream>(out));
    } catch (const CException&) {
    }
    try {
        writeAll(storeFile(), data, size);
        P<CXmlValueStore> store = create<CXmlValueStore>(*uriFromPath(String::fromStdString(storeFile())),
                                                         kValueStoreRead);
        walk(store.get(), 0);
    } catch (const CException&) {
    }
    return 0;
}
