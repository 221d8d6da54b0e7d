// A child program for the process tests. Its first argument picks what it does:
//   args        writes every further argument, one per line with its length, to $VESK_PROC_CHILD_OUT
//   cwd         writes its working folder to $VESK_PROC_CHILD_OUT
//   fd N        exits 0 when descriptor N is closed in the child, 1 when it was handed down
//   sleep       sleeps until it is killed
//   exit N      exits with code N
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
FILE* output() {
    const char* path = std::getenv("VESK_PROC_CHILD_OUT");
    return path ? std::fopen(path, "w") : nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    std::string mode = argv[1];
    if (mode == "args") {
        FILE* out = output();
        if (!out) return 101;
        for (int i = 2; i < argc; ++i) std::fprintf(out, "%zu:%s\n", std::strlen(argv[i]), argv[i]);
        std::fclose(out);
        return 0;
    }
    if (mode == "cwd") {
        FILE* out = output();
        char folder[4096];
        if (!out || !::getcwd(folder, sizeof folder)) return 101;
        std::fputs(folder, out);
        std::fclose(out);
        return 0;
    }
    if (mode == "fd" && argc > 2) return ::fcntl(std::atoi(argv[2]), F_GETFD) == -1 ? 0 : 1;
    if (mode == "sleep") {
        for (;;) ::pause();
    }
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    return 100;
}
