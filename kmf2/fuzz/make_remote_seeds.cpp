// Writes the seed corpus of the slave pipe's fuzz target.
#include <cstdio>

int kmf2MakeRemoteSeeds(const char* folder);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_remote_seeds FOLDER\n");
        return 2;
    }
    return kmf2MakeRemoteSeeds(argv[1]) > 0 ? 0 : 1;
}
