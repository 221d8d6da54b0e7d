// Replays the seeds of the fuzz target shell_uri_fuzz as an ordinary test (the target itself needs clang).
#include "../fuzz/shell_uri_fuzz.cpp"
#include "fuzz_replay.h"

TEST(FuzzSeeds, shelluri) { vesk::test::replayFuzzSeeds("shell_uri"); }
