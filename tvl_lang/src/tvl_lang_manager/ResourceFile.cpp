/*
 * Reads language files from a chunk container into a header and a hash table of texts. Every
 * public read ends in readFile, which checks the container's identifier, fills the header and, for
 * a full read, the string table. Counts are compared with the bytes left in the chunk before
 * memory is taken for them. Streams and iterators carry a position, so strings must be read in
 * file order, and a chunk search either rewinds or goes on from where the last one stopped.
 */
#include "tvl_lang_manager/ResourceFile.h"

#include <cstring>

#include "chf/ChunkFile.h"
#include "vesk/Exception.h"

namespace tvl_lang {

namespace {

constexpr uint32_t kLang = chf::makeChunkId("lang");
constexpr uint32_t kApid = chf::makeChunkId("apid");
constexpr uint32_t kCmnt = chf::makeChunkId("cmnt");
constexpr uint32_t kXdid = chf::makeChunkId("xdid");
constexpr uint32_t kVers = chf::makeChunkId("vers");
constexpr uint32_t kStmp = chf::makeChunkId("STMP");
constexpr uint32_t kRsid = chf::makeChunkId("RSID");
constexpr uint32_t kData = chf::makeChunkId("data");

// Smallest sizes on file: an entry is its flags and four counts, a pair two counts.
constexpr int64_t kSmallestEntry = 4 + 4 * 4;
constexpr int64_t kSmallestPair = 2 * 4;

[[noreturn]] void damaged() { throw vesk::CFileCorruptedError(); }

int64_t bytesLeft(chf::CChunkStream* stream) { return stream->bytesAvailable(); }

int32_t readInt32(chf::CChunkStream* stream) {
    uint8_t bytes[4];
    stream->read(bytes, 4);
    // The lowest byte comes first, so 01 02 00 00 gives 1 + 2 * 256 = 513. The parts are joined as
    // unsigned values because a high byte shifted into the sign bit of an int would overflow.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// A count of items of at least itemSize bytes each; one that cannot fit what is left is a damaged file.
int32_t readCount(chf::CChunkStream* stream, int64_t itemSize) {
    int32_t count = readInt32(stream);
    // The product is formed in 64 bits so that it cannot wrap. With 100 bytes left, 5 items of 20
    // bytes pass and 6 count as damage.
    if (count < 0 || int64_t(count) * itemSize > bytesLeft(stream)) damaged();
    return count;
}

CResourceString readString(chf::CChunkStream* stream) {
    int32_t count = readCount(stream, 2);
    // The stored count includes the terminator: 0 means an absent text, 1 a present but empty one,
    // and "en" is stored with 3.
    if (count == 0) return CResourceString();
    std::vector<uint8_t> bytes(size_t(count) * 2);
    stream->read(bytes.data(), int32_t(bytes.size()));
    // The last unit is the terminator, whatever the file holds there.
    std::u16string text(size_t(count - 1), u'\0');
    for (size_t i = 0; i + 1 < size_t(count); ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return CResourceString(std::move(text));
}

bool equalsIgnoreCase(const std::u16string& a, const std::u16string& b) {
    return vesk::compareNoCaseTable(a.c_str(), b.c_str()) == 0;
}

// Walks to the first chunk of that identifier; false when there is none.
bool findFirst(chf::CChunkIterator* iterator, uint32_t id) {
    iterator->rewind();
    while (iterator->nextChunk()) {
        if (iterator->getChunkId() == id) return true;
    }
    return false;
}

// From the current position: the next "lang" chunk, stepping over "RSID" chunks only.
bool findLanguageChunk(chf::CChunkIterator* iterator) {
    // The iterator stays on the chunk that ended the search, so a second call goes on to a
    // following "lang" chunk.
    while (iterator->nextChunk()) {
        if (iterator->getChunkId() == kLang) return true;
        if (iterator->getChunkId() != kRsid) return false;
    }
    return false;
}

}  // namespace

vesk::String CResourceString::toString() const {
    if (!m_present) return vesk::String();
    return vesk::String::copyFromWChar(m_text.c_str(), int32_t(m_text.size()));
}

// ---- CLanguageTag

CLanguageTag::CLanguageTag(const std::u16string& text) : m_text(text) {
    size_t partStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'-') continue;
        // A private tag keeps its "x-" together.
        if (i == 1 && (text[0] == u'x' || text[0] == u'X')) continue;
        m_parts.push_back(text.substr(partStart, i - partStart));
        partStart = i + 1;
    }
    m_parts.push_back(text.substr(partStart));
}

// Counts the leading parts that agree ignoring case, then lets the mode decide which tag they must
// cover. If this tag is "de-AT" and "de" is requested, one part agrees: mode 1 and the default
// pass, while 4 and 6 fail because "AT" is left over.
bool CLanguageTag::matches(const CLanguageTag& requested, int32_t mode) const {
    size_t common = 0;
    while (common < m_parts.size() && common < requested.m_parts.size() &&
           equalsIgnoreCase(m_parts[common], requested.m_parts[common]))
        ++common;
    if (common == 0) return false;
    switch (mode) {
        case 1:
            return true;
        case 4:
            return common == m_parts.size();
        case 6:
            return common == m_parts.size() && common == requested.m_parts.size();
        default:
            return common == requested.m_parts.size();
    }
}

// ---- CExtraDataMap

const char16_t* CExtraDataMap::get(const vesk::String& key) const {
    auto found = m_values.find(key);
    return found == m_values.end() ? u"" : found->second.textOrEmpty();
}

// ---- CStringTable

CStringTable::CStringTable() : m_buckets(1000, nullptr) {}

CStringTable::~CStringTable() { clear(); }

// Sums are unsigned so that they may wrap; only h >> 2 works on the signed value. For "ab", 'a'
// gives 97, then 3104 + 24 + 98 = 3226 and 97 ^ 3226 = 3323, which lands in bucket 323 of 1000.
int32_t CStringTable::hashKey(const CResourceString& key) {
    int32_t h = 0;
    const char16_t* text = key.textOrEmpty();
    for (int32_t i = 0; i < key.length(); ++i) {
        uint32_t mix = (uint32_t(h) << 5) + uint32_t(h >> 2) + uint32_t(text[i]);
        h = int32_t(uint32_t(h) ^ mix);
    }
    return h;
}

void CStringTable::clear() {
    for (CStringTableEntry*& head : m_buckets) {
        while (head) {
            CStringTableEntry* next = head->next;
            delete head;
            head = next;
        }
    }
    m_count = 0;
    m_current = nullptr;
    m_started = false;
}

// The table takes ownership: chains hold raw pointers that clear() deletes, also on destruction.
// The new entry goes to the front of its chain without a search for an equal key, so duplicates
// stay side by side.
void CStringTable::insert(std::unique_ptr<CStringTableEntry> entry) {
    entry->hash = hashKey(entry->key);
    CStringTableEntry*& head = m_buckets[uint32_t(entry->hash) % m_buckets.size()];
    entry->next = head;
    head = entry.release();
    ++m_count;
    // Growth keeps chains short: with 1000 buckets, the 801st entry doubles them to 2000. It must
    // come last, since it replaces the array that `head` refers into.
    if (double(m_count) > 0.8 * double(m_buckets.size())) rehash(m_buckets.size() * 2);
}

void CStringTable::rehash(size_t bucketCount) {
    std::vector<CStringTableEntry*> buckets(bucketCount, nullptr);
    for (CStringTableEntry* head : m_buckets) {
        while (head) {
            // Saved first, because the link is about to be redirected into the new chain.
            CStringTableEntry* next = head->next;
            CStringTableEntry*& target = buckets[uint32_t(head->hash) % bucketCount];
            head->next = target;
            target = head;
            head = next;
        }
    }
    m_buckets.swap(buckets);
}

void CStringTable::start() {
    m_current = nullptr;
    m_bucket = 0;
    m_started = true;
}

bool CStringTable::next() {
    if (!m_started) start();
    // The bucket index moves on only when a chain is used up. After the last entry it stays at the
    // end, so further calls answer false until start() is called.
    if (m_current) {
        if (m_current->next) {
            m_current = m_current->next;
            return true;
        }
        ++m_bucket;
    }
    for (; m_bucket < m_buckets.size(); ++m_bucket) {
        if (m_buckets[m_bucket]) {
            m_current = m_buckets[m_bucket];
            return true;
        }
    }
    m_current = nullptr;
    return false;
}

// ---- CResourceFile

void CResourceFile::readHeader(const char16_t* path) {
    chf::TRef<chf::CVeskFileStream> root(new chf::CVeskFileStream(path, 1));
    readFile(root.get(), false);
}

void CResourceFile::read(const char16_t* path) {
    chf::TRef<chf::CVeskFileStream> root(new chf::CVeskFileStream(path, 1));
    readFile(root.get(), true);
}

void CResourceFile::readHeader(chf::IStream* root) { readFile(root, false); }

void CResourceFile::read(chf::IStream* root) { readFile(root, true); }

void CResourceFile::readFile(chf::IStream* root, bool withTables) {
    chf::TRef<chf::CChunkFile> file(chf::openChunkFile(root));
    if (std::strcmp(file->getFileId(), "URESFILE") != 0) throw vesk::CError();
    readHeaderChunks(file.get());
    if (withTables) readStringTables(file.get());
}

void CResourceFile::readHeaderChunks(chf::CChunkIterator* file) {
    // Nothing of a file read earlier with this object may remain. Each chunk is optional, and a
    // missing one leaves its default, such as version 0.
    m_header = CResourceHeader();
    file->rewind();
    if (findLanguageChunk(file)) {
        chf::TRef<chf::CChunkStream> chunk(file->openChunk());
        for (CResourceString& text : m_header.languageStrings) text = readString(chunk.get());
        m_header.language = CLanguageTag(m_header.languageStrings[0].textOrEmpty());
    }
    if (findFirst(file, kApid)) {
        chf::TRef<chf::CChunkStream> chunk(file->openChunk());
        m_header.applicationId1 = readString(chunk.get());
        m_header.applicationId2 = readString(chunk.get());
    }
    if (findFirst(file, kCmnt)) {
        chf::TRef<chf::CChunkStream> chunk(file->openChunk());
        m_header.comment = readString(chunk.get());
    }
    if (findFirst(file, kXdid)) {
        chf::TRef<chf::CChunkStream> chunk(file->openChunk());
        int32_t pairs = readCount(chunk.get(), kSmallestPair);
        for (int32_t i = 0; i < pairs; ++i) {
            CResourceString key = readString(chunk.get());
            CResourceString value = readString(chunk.get());
            // Tested only after both strings are read, since skipping the value would leave the
            // stream in the middle of a pair. An absent value removes what an earlier pair set for
            // the key.
            if (!key.isPresent()) continue;
            if (value.isPresent()) {
                m_header.extraData.set(key.toString(), value);
            } else {
                m_header.extraData.remove(key.toString());
            }
        }
    }
    if (findFirst(file, kVers)) {
        chf::TRef<chf::CChunkStream> chunk(file->openChunk());
        m_header.version = readInt32(chunk.get());
    }
}

void CResourceFile::readStringTables(chf::CChunkIterator* file) {
    file->rewind();
    CChunkFinder groups(file);
    while (groups.findNext(kStmp)) {
        chf::TRef<chf::CChunkIterator> group(file->openChunkIterator());
        group->rewind();
        if (!findFirst(group.get(), kData)) continue;
        chf::TRef<chf::CChunkStream> data(group->openChunk());
        // Each group with a "data" chunk starts the table afresh, so after several groups the
        // entries of the last one remain.
        m_table.clear();
        int32_t count = readCount(data.get(), kSmallestEntry);
        for (int32_t i = 0; i < count; ++i) {
            auto entry = std::make_unique<CStringTableEntry>();
            // The bit of value 2 is dropped on reading, so flags of 3 are kept as 1.
            entry->flags = uint32_t(readInt32(data.get())) & ~uint32_t(2);
            entry->key = readString(data.get());
            entry->text = readString(data.get());
            entry->referenceText = readString(data.get());
            entry->extraText = readString(data.get());
            m_table.insert(std::move(entry));
        }
    }
}

// ---- CChunkFinder

void CChunkFinder::setLanguageFilter(const CLanguageTag& tag, int32_t mode) {
    m_byLanguage = true;
    m_tag = tag;
    m_mode = mode;
}

void CChunkFinder::setResourceIdFilter(const CResourceString& resourceId) {
    m_byResourceId = true;
    m_resourceId = resourceId;
}

// Goes on from the iterator's position and does not rewind, so repeated calls step through the
// matches. To cover all chunks the caller rewinds first, as readStringTables does.
bool CChunkFinder::findNext(uint32_t chunkId) {
    while (m_iterator->nextChunk()) {
        if (m_iterator->getChunkId() == chunkId && passes()) return true;
    }
    return false;
}

// With both filters set, a group must pass both. They treat missing chunks differently: a group
// without leading "RSID" chunks fails the resource filter, while one in which no "lang" chunk is
// found passes the language filter.
bool CChunkFinder::passes() {
    if (!m_byLanguage && !m_byResourceId) return true;
    chf::TRef<chf::CChunkIterator> group(m_iterator->openChunkIterator());
    if (m_byResourceId) {
        group->rewind();
        bool found = false;
        bool first = true;
        while (group->nextChunk() && group->getChunkId() == kRsid) {
            first = false;
            chf::TRef<chf::CChunkStream> chunk(group->openChunk());
            CResourceString id = readString(chunk.get());
            if (id.isPresent() == m_resourceId.isPresent() &&
                (!id.isPresent() || equalsIgnoreCase(id.textOrEmpty(), m_resourceId.textOrEmpty())))
                found = true;
        }
        if (first || !found) return false;
    }
    if (m_byLanguage) {
        // The resource filter may have moved the iterator, so the language search starts from the
        // front again.
        group->rewind();
        bool anyLanguage = false;
        while (findLanguageChunk(group.get())) {
            anyLanguage = true;
            chf::TRef<chf::CChunkStream> chunk(group->openChunk());
            CLanguageTag tag(readString(chunk.get()).textOrEmpty());
            if (tag.matches(m_tag, m_mode)) return true;
        }
        return !anyLanguage;
    }
    return true;
}

}  // namespace tvl_lang
