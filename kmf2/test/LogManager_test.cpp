// The framework log: XML entries, merged logs, the bridge to the foundation log, and base folders.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "kmf2/common/LogManager.h"
#include "kmf2/test/support.h"
#include "vesk/LogManager.h"
#include "vesk/System.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_LogManager_test.XXXXXX");

using namespace kmf2::common;
using kmf2::test::logEntries;

TEST(LogManager, LevelsDecideWhatIsRecorded) {
    vesk::P<ILogManager> log = makeLogManager();
    EXPECT_EQ(log->getLevel(), 2);
    // A new log has level 2 and records a message when its level is not above that, so 0, 1 and 2
    // stay and 3 is dropped.
    for (int level = 0; level <= 3; ++level) log->log(level, vesk::String::fromInt(level));
    auto entries = logEntries(log.get());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, "error");
    EXPECT_EQ(entries[1].level, "warning");
    EXPECT_EQ(entries[2].level, "info");
    log->setLevel(3);
    log->log(3, vesk::String(u"d"));
    log->log(9, vesk::String(u"ignored"));
    // Level 9 was dropped while the limit was 3. Once the limit is raised to 9 it is recorded,
    // under the name "unknown" since it has no name of its own.
    log->setLevel(9);
    log->log(9, vesk::String(u"u"));
    entries = logEntries(log.get());
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].level, "debug");
    EXPECT_EQ(entries[4].level, "unknown");
}

TEST(LogManager, AnEntryIsALogentryWithLevelTimeAndItsElement) {
    vesk::P<ILogManager> log = makeLogManager();
    EXPECT_TRUE(log->getXml().isNull()) << "an empty log has no document";
    log->log(1, vesk::String(u"abc"));
    const std::string xml = log->getXml().toStdString();
    // rfind with position 0 tests only for a prefix. The comparison stops at the time's opening
    // quote because the time differs from run to run.
    EXPECT_EQ(xml.rfind("<log>\n    <logentry level=\"warning\" time=\"", 0), 0u) << xml;
    TiXmlDocument document;
    // The elements used below belong to document and are valid only as long as it lives.
    document.Parse(xml.c_str());
    const TiXmlElement* root = document.RootElement();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->Value(), "log");
    const TiXmlElement* entry = root->FirstChildElement();
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->Value(), "logentry");
    EXPECT_FALSE(entry->NextSiblingElement());
    ASSERT_TRUE(entry->Attribute("time"));
    EXPECT_STRNE(entry->Attribute("time"), "");
    const TiXmlElement* text = entry->FirstChildElement();
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->Value(), "textlog");
    EXPECT_STREQ(text->GetText(), "abc");
    EXPECT_FALSE(text->NextSiblingElement());
    log->clear();
    EXPECT_TRUE(log->getXml().isNull());
}

TEST(LogManager, TextsAndElementsKeepTheirContent) {
    vesk::P<ILogManager> log = makeLogManager();
    // Holds what XML handling tends to lose or change: a double blank, a line break, markup
    // characters, quotes and a two-byte UTF-8 letter.
    const char* tricky = "two  blanks\nline & <tag> \"q\" \xC3\xA4";
    log->log(0, vesk::String::fromStdString(tricky));
    // Text that does not parse as XML is kept as a plain text entry, while the well-formed text
    // after it is stored as an element.
    log->logXmlText(2, vesk::String(u"not xml <"));
    log->logXmlText(2, vesk::String(u"<a x=\"1\"><b>t</b></a>"));
    log->logException(0, CKMFError(vesk::String(u"boom")));
    const auto entries = logEntries(log.get());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, tricky);
    EXPECT_EQ(entries[1].text, "not xml <");
    EXPECT_EQ(entries[1].level, "info");
    EXPECT_EQ(entries[3].text, "Exception: Type='CKMFError' Message='boom'");
    TiXmlDocument document;
    document.Parse(log->getXml().toStdString().c_str());
    // Goes to the third entry, the one from the well-formed text, and takes its child. It must be
    // the <a> element itself, with its attribute and inner element.
    const TiXmlElement* a = document.RootElement()->FirstChildElement()->NextSiblingElement()->NextSiblingElement()->FirstChildElement();
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->Value(), "a");
    EXPECT_STREQ(a->Attribute("x"), "1");
    EXPECT_STREQ(a->FirstChildElement("b")->GetText(), "t");
}

TEST(LogManager, AWholeLogMergesAsOneEntryAndDeepTextStaysText) {
    vesk::P<ILogManager> slave = makeLogManager();
    slave->log(0, vesk::String(u"in the slave"));
    vesk::P<ILogManager> log = makeLogManager();
    log->logXmlText(0, slave->getXml());
    TiXmlDocument document;
    document.Parse(log->getXml().toStdString().c_str());
    // The merged log sits whole inside one entry, so the path is log, logentry, log, logentry,
    // textlog.
    const TiXmlElement* merged = document.RootElement()->FirstChildElement("logentry")->FirstChildElement();
    ASSERT_TRUE(merged);
    EXPECT_STREQ(merged->Value(), "log");
    EXPECT_STREQ(merged->FirstChildElement("logentry")->FirstChildElement("textlog")->GetText(), "in the slave");

    std::string deep;
    // The tags balance, 2000 opened and 2000 closed, so it is the depth and not bad syntax that
    // sets this text apart from the <a> element that was stored as XML.
    for (int i = 0; i < 2000; ++i) deep += "<d>";
    for (int i = 0; i < 2000; ++i) deep += "</d>";
    log->clear();
    log->logXmlText(0, vesk::String::fromStdString(deep));
    const auto entries = logEntries(log.get());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, deep);
}

namespace {

// A sink that keeps level and text of each line in order of arrival and drops the category and the
// time. The shortcut methods all end in log, so a test sees the same record whichever one was
// called.
class CCapturingLog : public vesk::CObject, public virtual vesk::ILog {
public:
    std::vector<std::pair<int32_t, std::string>> lines;
    void setLineFormat(const vesk::String&, const vesk::String&) override {}
    void setLevel(int32_t) override {}
    // Reports the debug level whatever setLevel was given, so the sink never asks for fewer
    // messages.
    int32_t getLevel() override { return vesk::kLogDebug; }
    void log(int32_t level, const vesk::String&, const vesk::String& text, int64_t) override {
        lines.emplace_back(level, text.toStdString());
    }
    void debug(const vesk::String& c, const vesk::String& t) override { log(vesk::kLogDebug, c, t, -1); }
    void info(const vesk::String& c, const vesk::String& t) override { log(vesk::kLogInfo, c, t, -1); }
    void warning(const vesk::String& c, const vesk::String& t) override { log(vesk::kLogWarning, c, t, -1); }
    void error(const vesk::String& c, const vesk::String& t) override { log(vesk::kLogError, c, t, -1); }
    // Of an exception only its text is kept, not its type.
    void error(const vesk::String& c, const vesk::CException& e) override { log(vesk::kLogError, c, e.getText(), -1); }
};

}  // namespace

TEST(LogManager, TheBridgeForwardsEveryEntryToTheFoundationLog) {
    vesk::P<vesk::ILogManager> foundation = vesk::getGlobal<vesk::ILogManager>();
    vesk::P<CCapturingLog> sink = vesk::create<CCapturingLog>();
    foundation->addLog(vesk::String(), sink.get());
    foundation->setLevel(vesk::kLogDebug);
    vesk::P<CKmfToVeskLogManager> bridge = vesk::getGlobal<CKmfToVeskLogManager>();
    EXPECT_EQ(bridge.get(), vesk::getGlobal<CKmfToVeskLogManager>().get()) << "one process-wide bridge";
    EXPECT_EQ(bridge->getLevel(), 3);
    foundation->setLevel(vesk::kLogInfo);
    // The bridge has no level of its own to set here: it follows the foundation's, 3 for debug and
    // 2 for info, also when that changes later.
    EXPECT_EQ(bridge->getLevel(), 2);
    bridge->log(0, vesk::String(u"zero"));
    // A level outside 0 to 3 is forwarded as an error, as the expected list shows.
    bridge->log(7, vesk::String(u"seven"));
    bridge->log(1, vesk::String(u"one"));
    // Text with a line break reaches the foundation log as one message for each line, here "a" and
    // then "b".
    bridge->logXmlText(2, vesk::String(u"a\nb"));
    TiXmlElement element("e");
    bridge->logElement(2, element);
    // The bridge passes entries on and keeps none, so it has no document even after five calls.
    EXPECT_TRUE(bridge->getXml().isNull());
    // The foundation log manager is shared by the whole process, so the sink is taken out again
    // before the test ends and later tests do not write to it.
    foundation->removeLog(vesk::String(), sink.get());
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {vesk::kLogError, "zero"}, {vesk::kLogError, "seven"}, {vesk::kLogWarning, "one"},
        {vesk::kLogInfo, "a"},     {vesk::kLogInfo, "b"},      {vesk::kLogInfo, "<e />"}};
    EXPECT_EQ(sink->lines, expected);
}

TEST(BaseDirectories, TheTemporaryFolderIsTheSystemsAndTheOthersAreCopies) {
    vesk::P<IBaseDirectories> folders = makeBaseDirectories();
    ASSERT_TRUE(folders->getTempDirectory());
    EXPECT_EQ(folders->getTempDirectory()->toString(), vesk::getGlobal<vesk::ISystem>()->getTempFolder()->toString());
    EXPECT_FALSE(folders->getSecondDirectory());
    EXPECT_FALSE(folders->getThirdDirectory());
    EXPECT_FALSE(folders->getFourthDirectory());
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String(u"/srv/media/"));
    folders->setThirdDirectory(uri.get());
    // The folder handed back is another object than the one passed in, yet has the same text.
    EXPECT_NE(folders->getThirdDirectory().get(), uri.get());
    EXPECT_EQ(folders->getThirdDirectory()->toString(), uri->toString());
    // Setting null clears the folder again, back to the state it had at the start.
    folders->setThirdDirectory(nullptr);
    EXPECT_FALSE(folders->getThirdDirectory());
}
