// Language files: chunk containers "URESFILE" with a header (language, application identification,
// comment, extra data, version) and string tables that map text keys to texts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vesk/String.h"

namespace chf {
class CChunkIterator;
class IStream;
}  // namespace chf

namespace tvl_lang {

// A text of a language file: absent (null), empty or a run of UTF-16 units.
class CResourceString {
public:
    CResourceString() = default;
    explicit CResourceString(std::u16string text) : m_present(true), m_text(std::move(text)) {}

    bool isPresent() const { return m_present; }
    // Terminated, or null when absent.
    const char16_t* text() const { return m_present ? m_text.c_str() : nullptr; }
    int32_t length() const { return int32_t(m_text.size()); }
    // The text, or the empty text when absent.
    const char16_t* textOrEmpty() const { return m_text.c_str(); }
    // The foundation's null String when absent.
    vesk::String toString() const;

private:
    bool m_present = false;
    std::u16string m_text;
};

class CLanguageTag {
public:
    CLanguageTag() = default;
    explicit CLanguageTag(const std::u16string& text);

    const std::u16string& getText() const { return m_text; }
    const std::vector<std::u16string>& getParts() const { return m_parts; }
    int32_t getPartCount() const { return int32_t(m_parts.size()); }
    // Modes: 1 at least the first part, 4 every part of this tag, 6 exactly the common parts, any other
    // every part of the requested tag; no common part never matches.
    bool matches(const CLanguageTag& requested, int32_t mode) const;

private:
    std::u16string m_text;
    std::vector<std::u16string> m_parts;
};

class CExtraDataMap {
public:
    // The empty text for a missing key.
    const char16_t* get(const vesk::String& key) const;
    void set(const vesk::String& key, const CResourceString& value) { m_values[key] = value; }
    void remove(const vesk::String& key) { m_values.erase(key); }
    size_t size() const { return m_values.size(); }
    void clear() { m_values.clear(); }

private:
    std::map<vesk::String, CResourceString, vesk::StringLess> m_values;
};

struct CResourceHeader {
    CLanguageTag language;
    CResourceString languageStrings[3];
    CResourceString applicationId1;
    CResourceString applicationId2;
    CResourceString comment;
    CExtraDataMap extraData;
    int32_t version = 0;
};

struct CStringTableEntry {
    int32_t hash = 0;
    CResourceString key;
    CResourceString text;
    CResourceString referenceText;
    CResourceString extraText;
    uint32_t flags = 0;
    CStringTableEntry* next = nullptr;
};

class CStringTable {
public:
    CStringTable();
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    static int32_t hashKey(const CResourceString& key);

    // Empties the table; the bucket array keeps its size.
    void clear();
    void insert(std::unique_ptr<CStringTableEntry> entry);
    int32_t getCount() const { return m_count; }
    int32_t getBucketCount() const { return int32_t(m_buckets.size()); }

    // Iteration: start, then next() until it answers false; current() is valid after a true next().
    void start();
    bool next();
    const CStringTableEntry& current() const { return *m_current; }

private:
    void rehash(size_t bucketCount);

    std::vector<CStringTableEntry*> m_buckets;
    int32_t m_count = 0;
    size_t m_bucket = 0;
    CStringTableEntry* m_current = nullptr;
    bool m_started = false;
};

class CResourceFile {
public:
    CResourceFile() = default;

    // Raises the foundation's file errors for a missing or unreadable file and CFileCorruptedError
    // for a wrong identifier, a count that does not fit its chunk or a short chunk.
    void readHeader(const char16_t* path);
    void read(const char16_t* path);
    // The same over a container's root stream, positioned at the file header.
    void readHeader(chf::IStream* root);
    void read(chf::IStream* root);

    const CResourceHeader& getHeader() const { return m_header; }
    CStringTable& getStringTable() { return m_table; }

    const char16_t* getAuthor() const { return m_header.extraData.get(vesk::String("TVL_LANG_AUTHOR")); }
    const char16_t* getTagText() const { return m_header.languageStrings[0].textOrEmpty(); }
    const char16_t* getLanguageName() const { return m_header.languageStrings[1].textOrEmpty(); }
    const char16_t* getCountryName() const { return m_header.languageStrings[2].textOrEmpty(); }
    const char16_t* getApplicationId1() const { return m_header.applicationId1.textOrEmpty(); }
    const char16_t* getApplicationId2() const { return m_header.applicationId2.textOrEmpty(); }
    const char16_t* getComment() const { return m_header.comment.textOrEmpty(); }

private:
    void readFile(chf::IStream* root, bool withTables);
    void readHeaderChunks(chf::CChunkIterator* file);
    void readStringTables(chf::CChunkIterator* file);

    CResourceHeader m_header;
    CStringTable m_table;
};

// Finds the next chunk of an identifier among an iterator's chunks; for string table groups also by
// the language of their "lang" chunks or by their leading "RSID" chunks.
class CChunkFinder {
public:
    explicit CChunkFinder(chf::CChunkIterator* iterator) : m_iterator(iterator) {}

    void setLanguageFilter(const CLanguageTag& tag, int32_t mode);
    void setResourceIdFilter(const CResourceString& resourceId);
    bool findNext(uint32_t chunkId);

private:
    bool passes();

    chf::CChunkIterator* m_iterator;
    bool m_byLanguage = false;
    CLanguageTag m_tag;
    int32_t m_mode = 0;
    bool m_byResourceId = false;
    CResourceString m_resourceId;
};

}  // namespace tvl_lang
