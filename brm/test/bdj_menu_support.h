// The Blu-ray tests' menu application: a build with the menu (the default) must have made it, so a
// missing jar fails the test; only a build that switched the menu off (FRAMELOOM_BDJ_MENU=OFF) skips.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#ifndef BDJ_MENU_BUILT
#error "BDJ_MENU_BUILT must say whether the build makes the BD-J menu application"
#endif

#define REQUIRE_BDJ_MENU(jar)                                                                         \
    do {                                                                                              \
        if (!BDJ_MENU_BUILT) GTEST_SKIP() << "the BD-J menu is switched off (FRAMELOOM_BDJ_MENU=OFF)"; \
        ASSERT_TRUE(std::filesystem::exists(jar)) << "the menu application " << (jar) << " was not built"; \
    } while (false)
