// Child process for the file system tests: moves or copies a file over another and can be killed halfway.
// Usage: fs_mover move|copy SOURCE TARGET. On the first progress report it writes "p" to stdout and waits
// to be killed; a copy that ends without reports writes "d".
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "vesk/FileSystem.h"

using namespace vesk;

namespace {
class CStallingListener : public CObject, public virtual ICopyLocalProgessListener {
public:
    bool progress(int64_t, int64_t) override {
        std::fputs("p", stdout);
        std::fflush(stdout);
        for (;;) ::pause();
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    try {
        P<IURI> source = uriFromPath(String::fromStdString(argv[2]));
        P<IURI> target = uriFromPath(String::fromStdString(argv[3]));
        P<CStallingListener> listener = create<CStallingListener>();
        P<IFileSystemManager> manager = getGlobal<IFileSystemManager>();
        if (std::strcmp(argv[1], "move") == 0)
            manager->moveFile(*source, *target, true, listener.get());
        else
            manager->copyFile(*source, *target, true, listener.get());
        std::fputs("d", stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
