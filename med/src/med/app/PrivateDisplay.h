// A virtual display of the run's own (Xvfb), for a production from the command line where there is no
// display: the toolkit draws even the windows it never shows through one.
#pragma once

#include <sys/types.h>

#include <string>

namespace med {

class CPrivateDisplay {
public:
    CPrivateDisplay() = default;
    // The server ends with the program, however it ends.
    ~CPrivateDisplay();
    CPrivateDisplay(const CPrivateDisplay&) = delete;
    CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;

    // Whether the environment names no display the toolkit could open.
    static bool isNeeded();
    // Starts the server, only this user's clients admitted (a cookie in an authority file in folder, a
    // private folder), and points DISPLAY and XAUTHORITY at it; false with the reason.
    bool start(const std::string& folder, std::string& reason);

private:
    pid_t m_server = -1;
    std::string m_authority;
};

}  // namespace med
