/*
 * Shows topics of .chm help files in wx's HTML help viewer. The first topic asked of a file
 * unpacks it into a fresh private folder, picks contents, index and start page from its #SYSTEM
 * record or by file extension, and writes a small .hhp project for the viewer to load. The result
 * is a Book, kept by file path in one mutex-guarded map, so later topics and the page queries
 * reuse the same viewer. Unpacking goes through the member list before it writes the first file,
 * and the unpacked files are removed when the map is destroyed at exit.
 */
#include "vesk/win32/Help.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <chm_lib.h>
#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/html/htmlfilt.h>
#include <wx/stream.h>

#include "vesk/LogManager.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/PrivateFolder.h"

namespace vesk::win32 {

namespace {

// Limits for one help file: 64 MiB for a member, 256 MiB for the sum and 20000 members. They are
// held against the lengths the file declares, before anything is unpacked.
constexpr uint64_t kMaxMember = 64ull << 20;
constexpr uint64_t kMaxTotal = 256ull << 20;
constexpr size_t kMaxMembers = 20000;

struct Member {
    std::string name;  // relative, checked
    chmUnitInfo info;
};

// A member's name as a relative path that stays inside the folder; false for anything else.
bool safeName(const char* path, std::string& out) {
    // The length is bounded first: a name with no zero byte within CHM_MAX_PATHLEN + 1 bytes comes
    // out one too long and is refused on the next line.
    std::string name(path, strnlen(path, CHM_MAX_PATHLEN + 1));
    if (name.size() > CHM_MAX_PATHLEN || name.size() < 2 || name[0] != '/') return false;
    name.erase(0, 1);
    size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the second round starts at 2, the size, and
    // finds an empty part, which is refused. "/img/x.png" passes as "img/x.png", while "/a//b" and
    // "/a/../b" fail.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    out = name;
    return true;
}

struct Enumeration {
    std::vector<Member> members;
    uint64_t total = 0;
    bool refused = false;
};

// Callback for chm_enumerate, with the Enumeration as its context. It only gathers; one bad member
// marks the whole file as refused and ends the enumeration.
int collect(chmFile*, chmUnitInfo* info, void* context) {
    auto* e = static_cast<Enumeration*>(context);
    Member m;
    if (!safeName(info->path, m.name) || info->length > kMaxMember || e->members.size() >= kMaxMembers) {
        e->refused = true;
        return CHM_ENUMERATOR_FAILURE;
    }
    e->total += info->length;
    if (e->total > kMaxTotal) {
        e->refused = true;
        return CHM_ENUMERATOR_FAILURE;
    }
    m.info = *info;
    e->members.push_back(m);
    return CHM_ENUMERATOR_CONTINUE;
}

// Removes what an unpack made, newest first.
void removeAll(const std::vector<std::string>& made) {
    // Folders are recorded before what lies in them, so going backwards empties a folder before
    // its turn comes. unlink fails on a folder, and rmdir then takes it.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (::unlink(it->c_str()) != 0) ::rmdir(it->c_str());
}

// Creates the member's parent folders and then the file, adding each new path to made as soon as
// it exists, so that the caller can undo a half-done unpack. False on the first failure.
bool writeMember(chmFile* chm, const Member& m, const std::string& folder, std::vector<std::string>& made) {
    std::string path = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = m.name.find('/', start);
        if (slash == std::string::npos) break;
        path = folder + "/" + m.name.substr(0, slash);
        if (::mkdir(path.c_str(), 0700) == 0)
            made.push_back(path);
        else if (errno != EEXIST)
            return false;
        struct stat st;
        // EEXIST says only that the name is taken. lstat does not follow links, so a link to a
        // folder is turned down as well as a plain file.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        start = slash + 1;
    }
    path = folder + "/" + m.name;
    // O_EXCL makes a second member of the same name fail the unpack instead of overwriting the
    // first.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    made.push_back(path);
    std::vector<unsigned char> buffer(64 * 1024);
    uint64_t at = 0;
    bool ok = true;
    while (ok && at < m.info.length) {
        // Pieces of at most 64 KiB: a member of 150000 bytes takes 65536, 65536 and 18928. A short
        // read or a short write ends the loop with ok false.
        LONGINT64 want = LONGINT64(std::min<uint64_t>(buffer.size(), m.info.length - at));
        chmUnitInfo info = m.info;
        LONGINT64 got = chm_retrieve_object(chm, &info, buffer.data(), at, want);
        ok = got == want && ::write(fd, buffer.data(), size_t(got)) == ssize_t(got);
        at += uint64_t(want);
    }
    // close stands first in the test so that the descriptor is released even when a write failed.
    return ::close(fd) == 0 && ok;
}

// The texts of the #SYSTEM record: contents file (0), index file (1), default topic (2), title (3).
std::map<int, std::string> systemRecords(chmFile* chm) {
    std::map<int, std::string> records;
    chmUnitInfo info;
    // Without a usable record the map stays empty, and openBook falls back to file extensions.
    if (chm_resolve_object(chm, "/#SYSTEM", &info) != CHM_RESOLVE_SUCCESS || info.length > 1 << 20) return records;
    std::vector<unsigned char> data(size_t(info.length));
    if (chm_retrieve_object(chm, &info, data.data(), 0, LONGINT64(info.length)) != LONGINT64(info.length))
        return records;
    // The records start after 4 bytes. Each is a 16-bit code and a 16-bit length, both low byte
    // first, and then the text: 03 00 05 00 announces code 3 with 5 bytes.
    size_t at = 4;
    while (at + 4 <= data.size()) {
        const int code = data[at] | (data[at + 1] << 8);
        const size_t length = size_t(data[at + 2] | (data[at + 3] << 8));
        at += 4;
        // A record that claims more than is left ends the scan; those read before it are kept.
        if (at + length > data.size()) break;
        std::string text(reinterpret_cast<const char*>(data.data() + at), length);
        text = text.substr(0, text.find('\0'));
        if (code <= 3 && !records.count(code)) records[code] = text;
        at += length;
    }
    return records;
}

// One unpacked help file and its viewer, kept for the process's life; the files go at exit.
struct Book {
    std::string folder;
    std::string project;
    std::string startPage;
    std::vector<std::string> made;
    wxHtmlHelpController* viewer = nullptr;
};

struct Books {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Book>> byFile;
    ~Books() {
        // The viewers belong to wx, which closes their frames itself.
        for (auto& [file, book] : byFile) {
            removeAll(book->made);
            ::rmdir(book->folder.c_str());
        }
    }
};

Books& books() {
    static Books all;
    return all;
}

// Falls back to stderr when the log manager throws, since showTopic calls this from its own
// exception handler.
void logWarning(const std::string& text) {
    try {
        getGlobal<ILogManager>()->error("vesk.win32.CChmHelp", String::fromStdString(text));
    } catch (...) {
        std::fprintf(stderr, "vesk.win32.CChmHelp: %s\n", text.c_str());
    }
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Removes what the book has on disk so far; the null result lets openBook give up in one return
// statement.
std::unique_ptr<Book> discard(const Book& book) {
    removeAll(book.made);
    ::rmdir(book.folder.c_str());
    return nullptr;
}

// Unpacks the file and writes the viewer's project beside its members; null when it cannot be read.
std::unique_ptr<Book> openBook(const std::string& file) {
    auto book = std::make_unique<Book>();
    std::string pattern = getPrivateRuntimeFolder() + "/help.XXXXXX";
    // mkdtemp fills in the X's in place, hence the mutable string, and creates the empty folder
    // that unpackChm expects.
    if (!::mkdtemp(pattern.data())) return nullptr;
    book->folder = pattern;
    chmFile* chm = chm_open(file.c_str());
    if (!chm) return discard(*book);
    // Read separately from the unpack, whose enumeration of normal files leaves out special
    // entries such as #SYSTEM.
    std::map<int, std::string> records = systemRecords(chm);
    chm_close(chm);
    if (!unpackChm(file, book->folder)) return discard(*book);
    // What the unpack made, for the removal at exit.
    std::vector<std::string> found;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (struct dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                std::string p = dir + "/" + n;
                // Recorded before descending, so that a folder stands ahead of its contents, as
                // removeAll needs.
                book->made.push_back(p);
                if (e->d_type == DT_DIR) walk(p);
                else found.push_back(p.substr(book->folder.size() + 1));
            }
            ::closedir(d);
        }
    };
    walk(book->folder);
    // Chooses an unpacked file for a record: the record's text when a file of exactly that name
    // exists, else the first file with the extension, else nothing. With a null extension only the
    // record counts.
    auto pick = [&](int code, const char* extension) {
        std::string name = records.count(code) ? records[code] : std::string();
        while (!name.empty() && name[0] == '/') name.erase(0, 1);
        for (const std::string& f : found)
            if (!name.empty() && f == name) return name;
        for (const std::string& f : found)
            if (extension && endsWith(f, extension)) return f;
        return std::string();
    };
    std::string contents = pick(0, ".hhc"), index = pick(1, ".hhk");
    book->startPage = pick(2, nullptr);
    // No record has code -1, so this goes straight to the first .htm file.
    if (book->startPage.empty()) book->startPage = pick(-1, ".htm");
    std::string title = records.count(3) ? records[3] : std::string();
    // A line break in the title would start a new line, and so a new setting, in the project file.
    for (char& c : title)
        if (c == '\n' || c == '\r') c = ' ';
    book->project = book->folder + "/.book.hhp";
    std::string text = "[OPTIONS]\nContents file=" + contents + "\nIndex file=" + index + "\nTitle=" + title +
                       "\nDefault topic=" + book->startPage + "\n";
    int fd = ::open(book->project.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return discard(*book);
    book->made.push_back(book->project);
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0 || !written) return discard(*book);
    return book;
}

// The book of a help file; unpacked on first use when open is set, else only one already shown.
Book* bookOf(const IURI& uri, bool open) {
    std::string file;
    if (!localPathOf(uri, file)) return nullptr;
    Books& all = books();
    // Held while the file is unpacked too, so two threads asking for the same book cannot unpack
    // it twice.
    std::lock_guard<std::mutex> lock(all.mutex);
    auto it = all.byFile.find(file);
    // A book can be in the map without a viewer, when it was unpacked but could not be shown; the
    // queries pass open as false and get null for it.
    if (it != all.byFile.end()) return open || it->second->viewer ? it->second.get() : nullptr;
    if (!open) return nullptr;
    std::unique_ptr<Book> book;
    try {
        book = openBook(file);
    } catch (const std::exception& e) {
        logWarning(e.what());
    }
    // A failure is not remembered, so the next showTopic tries again.
    if (!book) return nullptr;
    return (all.byFile[file] = std::move(book)).get();
}

// Help pages are HTML whatever the system's type tables call them (some call .htm XHTML).
class CHelpPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override {
        // The anchor is cut off before the ending is compared, so "a.HTM#crop" counts as ".htm".
        const wxString location = file.GetLocation().BeforeFirst('#').Lower();
        return location.EndsWith(".htm") || location.EndsWith(".html") || file.GetMimeType().Contains("html");
    }
    wxString ReadFile(const wxFSFile& file) const override {
        wxInputStream* in = file.GetStream();
        std::string bytes;
        char buffer[8192];
        while (in && in->CanRead()) {
            in->Read(buffer, sizeof buffer);
            if (in->LastRead() == 0) break;
            bytes.append(buffer, in->LastRead());
        }
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8; those are then read
        // as ISO 8859-1, which has a character for any byte.
        wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
        return text.empty() && !bytes.empty() ? wxString(bytes.data(), wxConvISO8859_1, bytes.size()) : text;
    }
};

void addPageFilter() {
    static bool added = false;
    if (added) return;
    added = true;
    wxHtmlWindow::AddFilter(new CHelpPageFilter());
}

wxHtmlWindow* pageWindow(Book* book) {
    if (!book || !book->viewer) return nullptr;
    wxHtmlHelpWindow* window = book->viewer->GetHelpWindow();
    return window ? window->GetHtmlWindow() : nullptr;
}

}  // namespace

bool unpackChm(const std::string& file, const std::string& folder) {
    chmFile* chm = chm_open(file.c_str());
    if (!chm) return false;
    Enumeration e;
    chm_enumerate(chm, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &e);
    std::vector<std::string> made;
    bool ok = !e.refused;
    for (size_t i = 0; ok && i < e.members.size(); ++i) ok = writeMember(chm, e.members[i], folder, made);
    chm_close(chm);
    if (!ok) removeAll(made);
    return ok;
}

P<IHelp> CHelpManager::getHelp(const IURI& uri) {
    String extension = uri.getExtension();
    if (extension.isNull() || extension.toLower() != String(".chm")) return nullptr;
    return adopt<IHelp>(new CChmHelp(uri));
}

std::string CChmHelp::topicPage(const String& topic) {
    if (topic.isNull()) return std::string();
    std::string page = topic.toStdString();
    // The whole topic is translated, anchor included: "editor.settings#crop" becomes
    // "editor_settings.htm#crop", and "a.b#c.d" becomes "a_b.htm#c_d".
    for (char& c : page)
        if (c == '.' || c == '/') c = '_';
    const size_t hash = page.find('#');
    if (hash == std::string::npos)
        page += ".htm";
    else
        page.insert(hash, ".htm");
    return page;
}

void CChmHelp::showTopic(const String& topic) {
    try {
        Book* book = bookOf(*m_uri, true);
        if (!book) {
            logWarning("the help file " + m_uri->toString().toStdString() + " cannot be read");
            return;
        }
        if (!book->viewer) {
            addPageFilter();
            book->viewer = new wxHtmlHelpController(wxHF_DEFAULT_STYLE);
            // A viewer that could not load its book is dropped, so the next call starts over
            // instead of using an empty one.
            if (!book->viewer->AddBook(wxFileName(wxString::FromUTF8(book->project.c_str())), false)) {
                delete book->viewer;
                book->viewer = nullptr;
                return;
            }
        }
        std::string page = topicPage(topic);
        if (page.empty()) page = book->startPage;
        // The viewer finds pages by file name; the anchor is then scrolled to within the opened page.
        const size_t hash = page.find('#');
        const std::string anchor = hash == std::string::npos ? std::string() : page.substr(hash + 1);
        if (!book->viewer->Display(wxString::FromUTF8(page.substr(0, hash).c_str()))) return;
        wxHtmlWindow* window = pageWindow(book);
        if (window && !anchor.empty())
            window->LoadPage(window->GetOpenedPage() + "#" + wxString::FromUTF8(anchor.c_str()));
    } catch (const std::exception& e) {
        logWarning(e.what());
    }
}

std::string CChmHelp::getOpenedPage() const {
    // With open false, a query neither unpacks a file nor creates a viewer.
    wxHtmlWindow* window = pageWindow(bookOf(*m_uri, false));
    if (!window) return std::string();
    return wxFileName(window->GetOpenedPage()).GetFullName().utf8_string();
}

std::string CChmHelp::getOpenedAnchor() const {
    wxHtmlWindow* window = pageWindow(bookOf(*m_uri, false));
    return window ? window->GetOpenedAnchor().utf8_string() : std::string();
}

}  // namespace vesk::win32

namespace vesk {

void createHelpManager(P<IHelpManager>& out) { out = create<win32::CHelpManager>(); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IHelpManager, vesk::createHelpManager)
