// The wx application the tests of the platform's message loop run in.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <string>

namespace vesk::test {

// Starts wx once for the whole test program; register with ::testing::AddGlobalTestEnvironment.
class WxEnvironment : public ::testing::Environment {
public:
    explicit WxEnvironment(const char* programName) : m_name(programName) {}

    void SetUp() override {
        m_argv[0] = m_name.data();
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "needs a display: run under xvfb-run";
        wxTheApp->OnInit();
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

}  // namespace vesk::test
