// The machine stays awake while a movie or a disc is made: a suspend in the middle would cut it off.
#pragma once

namespace med {

// Holds the system's sleep-inhibitor lock (the continuous execution state) from construction to
// destruction, however the production ends. Without a login manager nothing is held and nothing fails.
class CKeepAwake {
public:
    CKeepAwake();
    ~CKeepAwake() { release(); }
    // Gives the lock back early: before the end is shown, for as long as the user takes to read it.
    void release();
    CKeepAwake(const CKeepAwake&) = delete;
    CKeepAwake& operator=(const CKeepAwake&) = delete;

private:
    bool m_held = false;
};

}  // namespace med
