// Replays the seeds of the fuzz target data_offer_fuzz as an ordinary test (the target itself needs clang).
#include "../fuzz/data_offer_fuzz.cpp"
#include "fuzz_replay.h"

TEST(FuzzSeeds, dataoffer) { vesk::test::replayFuzzSeeds("data_offer"); }
