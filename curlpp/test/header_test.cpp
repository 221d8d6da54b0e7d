// The response header parser and the responses that keep the body.
#include <gtest/gtest.h>

#include "curlpp/Http.h"

using curlpp::http::CHTTPHeader;

namespace {

vesk::String S(const char* text) { return vesk::String::fromStdString(text); }

}  // namespace

TEST(HTTPHeader, StatusLinesAndFields) {
    struct {
        std::vector<const char*> lines;
        const char* version;
        int status;
        const char* reason;
        const char* field;
        const char* value;
    } cases[] = {
        {{"HTTP/1.1 201 Created\r\n"}, "HTTP/1.1", 201, "Created", "", ""},
        {{"HTTP/1.0 404 Not Found\r\n"}, "HTTP/1.0", 404, "Not Found", "", ""},
        {{"HTTP/1.1 200 OK\r\n", "Location:   https://a/b  \r\n", "\r\n"}, "HTTP/1.1", 200, "OK", "Location",
         "https://a/b  "},
        {{"HTTP/1.1 200 OK\r\n", "X-A: one\r\n", "X-A: two\r\n"}, "HTTP/1.1", 200, "OK", "X-A", "two"},
        // Names ignore case.
        {{"HTTP/1.1 302 Found\r\n", "Location: /x\r\n"}, "HTTP/1.1", 302, "Found", "location", "/x"},
        {{"HTTP/1.1 302 Found\r\n", "location: /y\r\n"}, "HTTP/1.1", 302, "Found", "Location", "/y"},
        // An empty value is no field, and no error.
        {{"HTTP/1.1 200 OK\r\n", "X-Empty:\r\n", "X-Blank:   \r\n", "X-B: b\r\n"}, "HTTP/1.1", 200, "OK", "X-Empty",
         ""},
        {{}, "", 200, "OK", "Location", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "nothing" : c.lines.back());
        auto header = vesk::create<CHTTPHeader>();
        for (const char* line : c.lines) ASSERT_NO_THROW(header->parseLine(S(line)));
        EXPECT_EQ(header->getVersion().toStdString(), c.version);
        EXPECT_EQ(header->getStatus(), c.status);
        EXPECT_EQ(header->getStatusText().toStdString(), c.reason);
        EXPECT_EQ(header->getField(S(c.field)).toStdString(), c.value);
    }
}

TEST(HTTPHeader, BrokenLinesAreParseErrors) {
    const char* statusLines[] = {"HTTP/2 200\r\n", "HTTP/1.2 200 OK\r\n", "HTTP/1.1200 OK\r\n", "HTTP/1.1 200\r\n",
                                 "HTTX/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r"};
    for (const char* line : statusLines) {
        SCOPED_TRACE(line);
        auto header = vesk::create<CHTTPHeader>();
        EXPECT_THROW(header->parseLine(S(line)), vesk::CParseError);
    }
    auto header = vesk::create<CHTTPHeader>();
    header->parseLine(S("HTTP/1.1 200 OK\r\n"));
    EXPECT_THROW(header->parseLine(S("NoColon\r\n")), vesk::CParseError);
    EXPECT_THROW(header->parseLine(S("Name value\r\n")), vesk::CParseError);
    try {
        vesk::create<CHTTPHeader>()->parseLine(S("HTTP/2 200 OK\r\n"));
        FAIL();
    } catch (const vesk::CParseError& e) {
        EXPECT_NE(std::string(e.what()).find("Expected char '1'"), std::string::npos) << e.what();
    }
}

TEST(HTTPResponse, BodyTextAndJson) {
    auto response = vesk::create<curlpp::http::CHTTPResponse>();
    response->write("hello", 5);
    EXPECT_EQ(response->getBodyText().toStdString(), "hello");
    EXPECT_EQ(response->getBodyText().toStdString(), "hello");
    response->write(" you", 4);
    EXPECT_EQ(response->getBodyText().toStdString(), "hello you");
    EXPECT_EQ(response->getStatus(), 0);

    // A stream that cannot be read back gives no text.
    auto sink = vesk::create<curlpp::http::CHTTPResponse>(vesk::P<vesk::IOutStream>(vesk::create<vesk::CStringOutStream>()));
    sink->write("x", 1);
    EXPECT_TRUE(sink->getBodyText().isNull());

    auto array = vesk::create<curlpp::http::CJsonResponse>();
    array->write("[1, 2]", 6);
    array->finish();
    EXPECT_FALSE(array->getMap());
    ASSERT_TRUE(array->getArray());
    EXPECT_EQ(array->getArray()->getCount(), 2);

    auto map = vesk::create<curlpp::http::CJsonResponse>();
    map->write("{\"id\": \"v\"}", 11);
    map->finish();
    ASSERT_TRUE(map->getMap());
    EXPECT_EQ(map->getMap()->getString(S("id"), S("")).toStdString(), "v");

    auto broken = vesk::create<curlpp::http::CJsonResponse>();
    broken->write("{\"id\": ", 7);
    EXPECT_THROW(broken->finish(), vesk::CException);
}
