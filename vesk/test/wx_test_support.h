// The wx application the tests of the platform's message loop run in.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/thread.h>

#include <cstdio>
#include <string>

#include "vesk/gui/win32/WxFileNames.h"

namespace vesk::test {

// Starts wx once for the whole test program; register with ::testing::AddGlobalTestEnvironment.
class WxEnvironment : public ::testing::Environment {
public:
    explicit WxEnvironment(const char* programName) : m_name(programName) {}

    void SetUp() override {
        // A failed wx assertion on the main thread fails the test: wx's own answer is a modal box that
        // no test clicks. Elsewhere it is only printed.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                              const wxString& message) {
            if (wxThread::IsMain())
                ADD_FAILURE_AT(file.utf8_string().c_str(), line)
                    << "wx assertion " << condition << " in " << function << ": " << message;
            else
                std::fprintf(stderr, "wx assertion %s in %s at %s:%d: %s\n", condition.utf8_string().c_str(),
                             function.utf8_string().c_str(), file.utf8_string().c_str(), line,
                             message.utf8_string().c_str());
        });
        m_argv[0] = m_name.data();
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "needs a display: run under xvfb-run";
        // File names as the program takes them.
        vesk::gui::win32::useCodePageFileNames();
        wxTheApp->OnInit();
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

}  // namespace vesk::test
