// The log hub's routing and levels; the text file sink's lines and file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"

using namespace vesk;

namespace {

// Records "name:level:component:text" for every entry it receives into a shared journal.
class CRecorder : public CObject, public virtual ILog {
public:
    CRecorder(std::vector<std::string>* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void setLineFormat(const String&, const String& format) override { m_journal->push_back(m_name + ":format:" + format.toStdString()); }
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t level, const String& component, const String& text, int64_t time) override {
        m_journal->push_back(m_name + ":" + std::to_string(level) + ":" + component.toStdString() + ":" +
                             text.toStdString() + (time == -1 ? "" : ":t"));
    }
    void debug(const String& c, const String& t) override { log(0, c, t, -1); }
    void info(const String& c, const String& t) override { log(1, c, t, -1); }
    void warning(const String& c, const String& t) override { log(2, c, t, -1); }
    void error(const String& c, const String& t) override { log(3, c, t, -1); }
    void error(const String& c, const CException& e) override { log(3, c, e.getText(), -1); }

private:
    std::vector<std::string>* m_journal;
    std::string m_name;
};

struct LogManagerFixture : ::testing::Test {
    P<CLogManager> manager = create<CLogManager>();
    std::vector<std::string> journal;
    P<ILog> sink(const char* name) { return P<ILog>(new CRecorder(&journal, name)); }
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

}  // namespace

TEST_F(LogManagerFixture, MinimumLevelFiltersBeforeAnySink) {
    P<ILog> all = sink("D");
    manager->addLog(String(u""), all.get());
    manager->debug(String(u"med"), String(u"hidden"));
    manager->info(String(u"med"), String(u"i"));
    manager->warning(String(u"med"), String(u"w"));
    manager->error(String(u"med"), String(u"e"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:1:med:i", "D:2:med:w", "D:3:med:e"}));
    manager->setLevel(0);
    manager->debug(String(u"med"), String(u"shown"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:0:med:shown"}));
}

TEST_F(LogManagerFixture, FirstSinkStaysFirstOthersNewestFirstThenBroadcast) {
    P<ILog> a = sink("A"), b = sink("B"), c = sink("C"), d = sink("D");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), c.get());
    manager->addLog(String(u""), d.get());
    manager->info(String(u"med"), String(u"x"));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:1:med:x", "C:1:med:x", "B:1:med:x", "D:1:med:x"}));
    manager->info(String(u"other"), String(u"y"));
    manager->info(String(u"Med"), String(u"z"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:1:other:y", "D:1:Med:z"}));
    manager->setLineFormat(String(u"med"), String(u"%LOG%"));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:format:%LOG%", "C:format:%LOG%", "B:format:%LOG%", "D:format:%LOG%"}));
}

TEST_F(LogManagerFixture, RemovingSinksAndNames) {
    P<ILog> a = sink("A"), b = sink("B"), c = sink("C");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), c.get());
    manager->removeLog(String(u"med"), a.get());
    manager->info(String(u"med"), String(u"1"));
    EXPECT_EQ(take(), (std::vector<std::string>{"C:1:med:1", "B:1:med:1"}));
    manager->removeLog(String(u"med"), c.get());
    manager->removeLog(String(u"med"), b.get());
    manager->removeLog(String(u"med"), b.get());  // not listed any more: nothing happens
    manager->removeLog(String(u"none"), a.get());
    manager->info(String(u"med"), String(u"2"));
    EXPECT_TRUE(take().empty());
    // The name was removed with its last sink; a new registration starts a new list.
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), a.get());
    manager->info(String(u"med"), String(u"3"));
    EXPECT_EQ(take(), (std::vector<std::string>{"B:1:med:3", "A:1:med:3"}));
}

TEST_F(LogManagerFixture, SinkRegisteredTwiceHearsTwiceAndErrorsLogTheirText) {
    P<ILog> a = sink("A");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u""), a.get());
    manager->error(String(u"med"), CError(String(u"broken")));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:3:med:broken", "A:3:med:broken"}));
    manager->log(2, String(u"med"), String(u"at"), 5);
    EXPECT_EQ(take(), (std::vector<std::string>{"A:2:med:at:t", "A:2:med:at:t"}));
}
