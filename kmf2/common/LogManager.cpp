/*
 * Collects log entries as an XML tree or forwards them line by line to the foundation's log. In
 * CLogManager plain text and exceptions are wrapped into an element and pass through logElement,
 * which filters by level, copies the element, stamps it and hangs it under the root. A mutex
 * guards the tree while entries are added, printed or cleared. CKmfToVeskLogManager stores
 * nothing: elements are printed to text and split at line feeds, so one element can become several
 * entries.
 */
#include "kmf2/common/LogManager.h"

#include <tinyxml.h>

#include <string>

#include "vesk/LogManager.h"
#include "vesk/System.h"
#include "vesk/Time.h"
#include "vesk/XmlDocument.h"

namespace kmf2::common {

namespace {

std::string printElement(const TiXmlNode& node) {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    node.Accept(&printer);
    return printer.Str();
}

std::string nowText() {
    vesk::P<vesk::ITimeManager> time = vesk::getGlobal<vesk::ITimeManager>();
    vesk::String text;
    time->formatDateTime(text, time->utcToLocalMicroseconds(time->getMicroseconds()));
    return text.toStdString();
}

// Levels outside 1 to 3, unknown ones included, are reported as errors.
int32_t toVeskLevel(int32_t level) {
    switch (level) {
        case 1: return vesk::kLogWarning;
        case 2: return vesk::kLogInfo;
        case 3: return vesk::kLogDebug;
        default: return vesk::kLogError;
    }
}

}  // namespace

const char* logLevelName(int32_t level) {
    switch (level) {
        case 0: return "error";
        case 1: return "warning";
        case 2: return "info";
        case 3: return "debug";
        default: return "unknown";
    }
}

// ---- CLogManager

CLogManager::CLogManager(const vesk::String& rootName)
    : m_root(new TiXmlElement(rootName.toStdString())), m_lock(vesk::createMutex()) {}

CLogManager::~CLogManager() { delete m_root; }

void CLogManager::setLevel(int32_t level) { m_level = level; }

int32_t CLogManager::getLevel() { return m_level; }

void CLogManager::logElement(int32_t level, const TiXmlElement& element) {
    if (level > m_level) return;
    // Printing and parsing again gives a copy that shares nothing with the caller's element.
    const std::string printed = printElement(element);
    TiXmlDocument copy;
    if (!vesk::detail::parseTinyXml(copy, printed, false).ok || !copy.RootElement()) {
        log(level, vesk::String::fromStdString(printed));
        return;
    }
    // The entry is built in full before the lock is taken, so printing, parsing and reading the
    // clock do not hold up other threads.
    auto* entry = new TiXmlElement("logentry");
    entry->SetAttribute("level", logLevelName(level));
    entry->SetAttribute("time", nowText());
    // InsertEndChild clones the element, as copy is destroyed on return; LinkEndChild below hands
    // entry itself to the root, which then frees it.
    entry->InsertEndChild(*copy.RootElement());
    vesk::CMutexLock lock(m_lock);
    m_root->LinkEndChild(entry);
}

void CLogManager::log(int32_t level, const vesk::String& text) {
    if (level > m_level) return;
    TiXmlElement element("textlog");
    // TinyXML escapes the text when printing, so markup inside a message stays text.
    element.InsertEndChild(TiXmlText(text.toStdString()));
    logElement(level, element);
}

void CLogManager::logException(int32_t level, const vesk::CException& exception) {
    log(level, formatMessage("Exception: Type='%s' Message='%s'", {exception.getType(), exception.getText()}));
}

void CLogManager::logXmlText(int32_t level, const vesk::String& text) {
    // Tested before the parse, so that a dropped entry costs none.
    if (level > m_level) return;
    TiXmlDocument document;
    bool parsed = false;
    try {
        // The parser refuses nesting beyond its depth limit, so such text is kept as plain text too.
        parsed = vesk::detail::parseTinyXml(document, text.toStdString(), false).ok && document.RootElement();
    } catch (...) {
        parsed = false;
    }
    // These calls stand outside the try block, so an exception from logging itself reaches the
    // caller, and document is still alive to own its root element.
    if (parsed)
        logElement(level, *document.RootElement());
    else
        log(level, text);
}

vesk::String CLogManager::getXml() {
    vesk::CMutexLock lock(m_lock);
    if (!m_root->FirstChild()) return vesk::String();
    return vesk::String::fromStdString(printElement(*m_root));
}

void CLogManager::clear() {
    vesk::CMutexLock lock(m_lock);
    // Clear deletes the entries but keeps the root element, so logging can go on at once.
    m_root->Clear();
}

// ---- CKmfToVeskLogManager

void CKmfToVeskLogManager::setLevel(int32_t) {}

// Reads the foundation's level on each call and maps it the reverse way of toVeskLevel; setLevel
// above has no effect on it.
int32_t CKmfToVeskLogManager::getLevel() {
    switch (vesk::getGlobal<vesk::ILogManager>()->getLevel()) {
        case vesk::kLogDebug: return 3;
        case vesk::kLogInfo: return 2;
        case vesk::kLogWarning: return 1;
        default: return 0;
    }
}

void CKmfToVeskLogManager::logElement(int32_t level, const TiXmlElement& element) {
    logXmlText(level, vesk::String::fromStdString(printElement(element)));
}

void CKmfToVeskLogManager::log(int32_t level, const vesk::String& text) {
    vesk::getGlobal<vesk::ILogManager>()->log(toVeskLevel(level), vesk::String(), text, -1);
}

void CKmfToVeskLogManager::logException(int32_t, const vesk::CException& exception) {
    // The given level is ignored: an exception goes out through the error call.
    vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(), exception);
}

void CKmfToVeskLogManager::logXmlText(int32_t level, const vesk::String& text) {
    const std::string all = text.toStdString();
    // The text "a\nb\n" gives two entries, and an empty text gives one empty entry.
    size_t from = 0;
    while (true) {
        const size_t end = all.find('\n', from);
        // A line feed that ends the text closes its last line; it starts no empty one.
        if (end == std::string::npos && from == all.size() && from > 0) break;
        log(level, vesk::String::fromStdString(all.substr(from, end == std::string::npos ? std::string::npos : end - from)));
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

vesk::String CKmfToVeskLogManager::getXml() { return vesk::String(); }

void CKmfToVeskLogManager::clear() {}

void createKmfToVeskLogManager(vesk::P<CKmfToVeskLogManager>& out) { out = vesk::create<CKmfToVeskLogManager>(); }

// ---- CBaseDirectories

CBaseDirectories::CBaseDirectories() : m_temp(vesk::getGlobal<vesk::ISystem>()->getTempFolder()) {}

vesk::P<IBaseDirectories> makeBaseDirectories() { return vesk::create<CBaseDirectories>(); }

vesk::P<ILogManager> makeLogManager() { return vesk::create<CLogManager>(vesk::String(u"log")); }

}  // namespace kmf2::common

VESK_DEFINE_GLOBAL(kmf2::common::CKmfToVeskLogManager, kmf2::common::createKmfToVeskLogManager)
