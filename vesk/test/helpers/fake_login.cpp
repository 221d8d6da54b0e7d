// A login manager on a private bus for a program under test: prints the bus's address, then a line for
// each lock asked ("asked <what> <mode>") and each lock let go ("released <n>", counted from 0), until its
// standard input ends.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "../fake_login.h"

int main() {
    vesk::test::CFakeLogin login;
    if (login.address().empty() || !login.serving()) return 1;
    std::printf("%s\n", login.address().c_str());
    std::fflush(stdout);
    size_t told = 0;
    std::vector<bool> released;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 50) > 0) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        const std::vector<std::string> asked = login.asked();
        for (; told < asked.size(); ++told) {
            std::printf("asked %s\n", asked[told].c_str());
            released.push_back(false);
        }
        for (size_t i = 0; i < released.size(); ++i)
            if (!released[i] && !login.held(i)) {
                released[i] = true;
                std::printf("released %zu\n", i);
            }
        std::fflush(stdout);
    }
    return 0;
}
