// Helpers of the description tests: golden texts, parsing a text into an element, the locale pass.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include <tinyxml.h>

#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Exception.h"
#include "vesk/String.h"

namespace description_test {

// The process takes its locale from the environment, as GTK does; ctest runs every test a second time
// with LC_ALL=de_DE.UTF-8.
inline const bool g_localeFromEnvironment = std::setlocale(LC_ALL, "") != nullptr;

// Call first in a test: skips the German pass when the locale is not installed.
inline void requireLocale() {
    const char* wanted = std::getenv("LC_ALL");
    if (!wanted || std::string(wanted).rfind("de_DE", 0) != 0) return;
    const char* active = std::setlocale(LC_NUMERIC, nullptr);
    if (!active || std::string(active).rfind("de_DE", 0) != 0)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (setup.sh installs it)";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%g", 1.5);
    ASSERT_STREQ(buffer, "1,5") << "the German locale is not in effect";
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A parsed text and its first element.
struct Parsed {
    std::unique_ptr<TiXmlDocument> document = std::make_unique<TiXmlDocument>();
    const TiXmlElement* root() const { return document->FirstChildElement(); }
};

inline Parsed parse(const std::string& bytes) {
    Parsed parsed;
    moviedisc::infilexml::xml::parseText(bytes, *parsed.document);
    return parsed;
}

inline std::string bytesOf(const vesk::String& text) { return moviedisc::infilexml::xml::codePageBytes(text); }

// Runs action, which must raise an exception of exactly type E with the given text and the default name.
template <class E>
void expectError(const std::function<void()>& action, const std::string& text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << text << "\"";
    } catch (const vesk::CException& e) {
        EXPECT_EQ(typeid(e), typeid(E)) << "for \"" << text << "\" got " << typeid(e).name();
        EXPECT_EQ(e.getText().toStdString(), text);
        if (typeid(E) != typeid(vesk::CParseError)) {
            EXPECT_EQ(e.getType().toStdString(), "Error");
        }
    }
}

}  // namespace description_test
