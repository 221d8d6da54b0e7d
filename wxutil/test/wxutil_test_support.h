// The wx application the wxutil tests run in, and a main that starts it once per test program.
#pragma once

#include <gtest/gtest.h>

#include <wx/image.h>

#include "../../vesk/test/wx_test_support.h"

namespace wxutil::test {

// A wx assertion fails the test instead of waiting on a dialog.
inline void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": " << msg.utf8_string();
}

class WxHandlers : public ::testing::Environment {
public:
    void SetUp() override {
        wxSetAssertHandler(&failOnAssert);
        wxInitAllImageHandlers();
    }
};

}  // namespace wxutil::test

#define WXUTIL_TEST_MAIN(name)                                                         \
    int main(int argc, char** argv) {                                                  \
        ::testing::InitGoogleTest(&argc, argv);                                        \
        ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name));      \
        ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());           \
        return RUN_ALL_TESTS();                                                        \
    }
