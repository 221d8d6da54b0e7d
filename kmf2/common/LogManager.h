#pragma once
// The media framework's log, kept as XML so that a whole log can cross the slave pipe as one text,
// the bridge that forwards entries to the program's text log, and the base folders of a context.
#include <cstdint>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "kmf2/common/KMFError.h"

class TiXmlElement;

namespace kmf2::common {

// Levels: 0 error, 1 warning, 2 info, 3 debug; an entry is kept when its level is at most the manager's.
class ILogManager : public virtual vesk::IBase {
public:
    virtual void setLevel(int32_t level) = 0;
    virtual int32_t getLevel() = 0;
    virtual void logElement(int32_t level, const TiXmlElement& element) = 0;
    virtual void log(int32_t level, const vesk::String& text) = 0;
    virtual void logException(int32_t level, const vesk::CException& exception) = 0;
    virtual void logXmlText(int32_t level, const vesk::String& text) = 0;
    // The null String while nothing is recorded.
    virtual vesk::String getXml() = 0;
    virtual void clear() = 0;
};

// "error", "warning", "info", "debug" or "unknown".
const char* logLevelName(int32_t level);

class CLogManager : public vesk::CObject, public virtual ILogManager {
public:
    explicit CLogManager(const vesk::String& rootName);
    ~CLogManager() override;

    void setLevel(int32_t level) override;
    int32_t getLevel() override;
    void logElement(int32_t level, const TiXmlElement& element) override;
    void log(int32_t level, const vesk::String& text) override;
    void logException(int32_t level, const vesk::CException& exception) override;
    void logXmlText(int32_t level, const vesk::String& text) override;
    vesk::String getXml() override;
    void clear() override;

private:
    int32_t m_level = 2;
    TiXmlElement* m_root;
    vesk::P<vesk::IMutex> m_lock;
};

// Keeps nothing: every entry becomes an entry of the foundation's global log.
class CKmfToVeskLogManager : public vesk::CObject, public virtual ILogManager {
public:
    void setLevel(int32_t level) override;
    int32_t getLevel() override;
    void logElement(int32_t level, const TiXmlElement& element) override;
    void log(int32_t level, const vesk::String& text) override;
    void logException(int32_t level, const vesk::CException& exception) override;
    void logXmlText(int32_t level, const vesk::String& text) override;
    vesk::String getXml() override;
    void clear() override;
};

void createKmfToVeskLogManager(vesk::P<CKmfToVeskLogManager>& out);

class IBaseDirectories : public virtual vesk::IBase {
public:
    virtual vesk::P<vesk::IURI> getTempDirectory() = 0;
    virtual void setTempDirectory(const vesk::IURI* uri) = 0;
    virtual vesk::P<vesk::IURI> getSecondDirectory() = 0;
    virtual void setSecondDirectory(const vesk::IURI* uri) = 0;
    virtual vesk::P<vesk::IURI> getThirdDirectory() = 0;
    virtual void setThirdDirectory(const vesk::IURI* uri) = 0;
    virtual vesk::P<vesk::IURI> getFourthDirectory() = 0;
    virtual void setFourthDirectory(const vesk::IURI* uri) = 0;
};

class CBaseDirectories : public vesk::CObject, public virtual IBaseDirectories {
public:
    // The temporary folder starts as the system's; the other three are null.
    CBaseDirectories();

    vesk::P<vesk::IURI> getTempDirectory() override { return m_temp; }
    void setTempDirectory(const vesk::IURI* uri) override { m_temp = copyOf(uri); }
    vesk::P<vesk::IURI> getSecondDirectory() override { return m_second; }
    void setSecondDirectory(const vesk::IURI* uri) override { m_second = copyOf(uri); }
    vesk::P<vesk::IURI> getThirdDirectory() override { return m_third; }
    void setThirdDirectory(const vesk::IURI* uri) override { m_third = copyOf(uri); }
    vesk::P<vesk::IURI> getFourthDirectory() override { return m_fourth; }
    void setFourthDirectory(const vesk::IURI* uri) override { m_fourth = copyOf(uri); }

private:
    static vesk::P<vesk::IURI> copyOf(const vesk::IURI* uri) { return uri ? uri->clone() : nullptr; }

    vesk::P<vesk::IURI> m_temp, m_second, m_third, m_fourth;
};

vesk::P<IBaseDirectories> makeBaseDirectories();
// A CLogManager whose root is named "log".
vesk::P<ILogManager> makeLogManager();

}  // namespace kmf2::common

VESK_DECLARE_GLOBAL(kmf2::common::CKmfToVeskLogManager)
