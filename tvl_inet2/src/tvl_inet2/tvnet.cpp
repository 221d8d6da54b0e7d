/*
 * Answers the tvnet C calls from one process-wide State. tvnet_SetProductFile fills it through
 * expat: menus and endpoints from the product file, channels and messages from the file beside it.
 * The menu, channel and message calls look entries up under the State's lock and return copies of
 * their texts, which the caller gives back through tvnet_FreeWideString. A menu entry is acted on
 * by filling the link pattern and starting the desktop's browser; a problem report is zipped in
 * memory and posted with libcurl. Language and base folder are applied when an entry is asked for,
 * so they may change after loading.
 */
#include "tvl_inet2/tvnet.h"

#include <curl/curl.h>
#include <expat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <codecvt>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Used for language tags, so that "text-DE" and a product language of "de-DE" meet under "de". The
// cast is needed because tolower is undefined for negative values.
std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An id of 0 means the entry has none. The image is a name relative to the base folder, and link
// is not an address but the value for the pattern's %TARGET%.
struct Item {
    int32_t id = 0;
    std::string text, image, link;
    // The text in other languages, by language ("de" from the attribute "text-de").
    std::map<std::string, std::string> texts;
};

// Addressed by id, so one without an id is not stored. enabled can be changed by the program only
// where settingsAllowed is set.
struct Channel {
    std::string id, name, description, hint;
    bool enabled = false, settingsAllowed = false;
};

struct Message {
    int32_t type = 0;
    std::string text;
};

// The lock is not recursive: the helpers that are handed a State& do not take it and rely on their
// caller to hold it. Texts are kept as UTF-8 and converted at the C boundary.
struct State {
    std::mutex lock;
    // The local messages file beside the product file: the news channels and the in-app messages.
    std::vector<Channel> channels;
    std::vector<Message> messages;
    std::string baseFolder, productFile, productId, productName, version, language;
    std::string reportEndpoint, reportCAFile, linkPattern;
    // Set once the program has named an endpoint itself; the product file's "problemreport" no
    // longer replaces it then.
    bool reportEndpointSet = false;
    // By the menu's index attribute, entries in file order. Two menu elements with the same index
    // share one list.
    std::map<int32_t, std::vector<Item>> menus;
    std::vector<std::string> reportFiles;
    tvnet_CloseCallback closeCallback = nullptr;
    void* closeContext = nullptr;
    bool shutDown = false;
};

// Never destroyed: the program's objects may call in while the process's statics are torn down.
State& state() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static State* s = new State();
    return *s;
}

// Null and malformed UTF-16, such as a lone surrogate, both give an empty string. The exception is
// caught here because it must not leave through the C calls.
std::string narrow(const char16_t* text) {
    if (!text) return std::string();
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
    try {
        return convert.to_bytes(text);
    } catch (const std::range_error&) {
        return std::string();
    }
}

// Malformed UTF-8 gives an empty text; null comes back only when memory runs out. The block is
// from malloc because tvnet_FreeWideString calls free, and the terminator is counted in: "ab"
// takes three units.
char16_t* wide(const std::string& text) {
    std::u16string converted;
    try {
        converted = std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().from_bytes(text);
    } catch (const std::range_error&) {
    }
    auto* out = static_cast<char16_t*>(std::malloc((converted.size() + 1) * sizeof(char16_t)));
    if (!out) return nullptr;
    std::memcpy(out, converted.c_str(), (converted.size() + 1) * sizeof(char16_t));
    return out;
}

// Expat passes names and values in turn, closed by a null: "id", "5", "text", "Help", null. Steps
// of two keep a value from being taken for a name. The result belongs to expat and ends with the
// callback, so callers copy it.
const char* attribute(const char** attributes, const char* name) {
    for (int i = 0; attributes[i]; i += 2)
        if (!std::strcmp(attributes[i], name)) return attributes[i + 1];
    return nullptr;
}

// menu is the index of the menu element being read, or -1 outside one; items found there are
// ignored.
struct Parse {
    State* s;
    int32_t menu = -1;
};

void onStart(void* data, const char* name, const char** attributes) {
    auto* p = static_cast<Parse*>(data);
    if (!std::strcmp(name, "endpoints")) {
        if (const char* report = attribute(attributes, "problemreport"); report && !p->s->reportEndpointSet)
            p->s->reportEndpoint = report;
        if (const char* links = attribute(attributes, "links")) p->s->linkPattern = links;
    } else if (!std::strcmp(name, "menu")) {
        const char* index = attribute(attributes, "index");
        // A menu without an index is skipped with all its items, while an index that is not a
        // number reads as 0.
        p->menu = index ? std::atoi(index) : -1;
    } else if (!std::strcmp(name, "item") && p->menu >= 0) {
        Item item;
        if (const char* id = attribute(attributes, "id")) item.id = std::atoi(id);
        if (const char* text = attribute(attributes, "text")) item.text = text;
        // Picks up the translations: "text-de" is stored under "de". A bare "text-" is passed
        // over, so no translation has an empty language.
        for (const char** a = attributes; a && a[0] && a[1]; a += 2)
            if (!std::strncmp(a[0], "text-", 5) && a[0][5]) item.texts[lowered(a[0] + 5)] = a[1];
        if (const char* image = attribute(attributes, "image")) item.image = image;
        if (const char* link = attribute(attributes, "link")) item.link = link;
        // Stored even without id or text, so that an entry's index matches its place in the file.
        p->s->menus[p->menu].push_back(item);
    }
}

// Ends of other elements, such as an item's, must leave the current menu alone.
void onEnd(void* data, const char* name) {
    if (!std::strcmp(name, "menu")) static_cast<Parse*>(data)->menu = -1;
}

bool loadProduct(State& s, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns before the menus are cleared, so a file that cannot be opened leaves the earlier
    // ones in place.
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    s.menus.clear();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    Parse p{&s};
    XML_SetUserData(parser, &p);
    XML_SetElementHandler(parser, onStart, onEnd);
    // The final 1 declares this the whole document, so a truncated file is an error too. Items
    // read before the error are already in the menus, which is why failure clears them.
    bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) s.menus.clear();
    return ok;
}

// The State itself is the user data here, since channels and messages count at any depth and no
// position has to be remembered.
void onMessagesStart(void* data, const char* name, const char** attributes) {
    auto* s = static_cast<State*>(data);
    // Turns a missing attribute into an empty string, so that neither the comparisons nor atoi
    // below meet a null.
    auto text = [&](const char* key) {
        const char* value = attribute(attributes, key);
        return std::string(value ? value : "");
    };
    if (!std::strcmp(name, "channel")) {
        Channel channel;
        channel.id = text("id");
        channel.name = text("name");
        channel.description = text("description");
        channel.hint = text("hint");
        // Only the exact text "1" switches this on; "true" or a missing attribute means off.
        channel.enabled = text("enabled") == "1";
        channel.settingsAllowed = text("settings") == "1";
        // The channel calls find a channel by its id, so one without an id could not be reached.
        if (!channel.id.empty()) s->channels.push_back(channel);
    } else if (!std::strcmp(name, "message")) {
        Message message;
        message.type = std::atoi(text("type").c_str());
        message.text = text("text");
        s->messages.push_back(message);
    }
}

// "messages.xml" in the product file's folder; none (or a damaged one) gives no channels and no messages.
void loadMessages(State& s, const std::string& productFile) {
    // Cleared before the file is opened, so nothing of an earlier product remains when the new
    // folder has no messages file.
    s.channels.clear();
    s.messages.clear();
    const size_t slash = productFile.rfind('/');
    // "/opt/app/product.xml" gives "/opt/app/messages.xml", and a bare "product.xml" gives
    // "./messages.xml".
    const std::string path = (slash == std::string::npos ? std::string(".") : productFile.substr(0, slash)) + "/messages.xml";
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &s);
    XML_SetElementHandler(parser, onMessagesStart, nullptr);
    const bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // The handler has stored what came before the error, so a damaged file is emptied out again.
    if (!ok) {
        s.channels.clear();
        s.messages.clear();
    }
}

// The first of several channels with one id wins. The pointer leads into the vector and is good
// only under the lock and until the next load.
Channel* channelById(State& s, const std::string& id) {
    for (Channel& channel : s.channels)
        if (channel.id == id) return &channel;
    return nullptr;
}

// Runs read while the lock is held, with null for an unknown id. read has to return a value or a
// copy, never the pointer, because the lock is gone when this returns.
template <class F>
auto withChannel(const char16_t* id, F&& read) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return read(channelById(s, narrow(id)));
}

// Uses find and not operator[], so that asking for an unknown menu does not create it. A negative
// index is refused before the conversion to size_t.
const Item* itemAt(State& s, int32_t menu, int32_t index) {
    auto it = s.menus.find(menu);
    if (it == s.menus.end() || index < 0 || size_t(index) >= it->second.size()) return nullptr;
    return &it->second[size_t(index)];
}

// The item's text in the product's language ("de-DE" takes "text-de"), else its own.
std::string textOf(const State& s, const Item* item) {
    if (!item) return std::string();
    // Cuts the region off: "de_AT" gives "de", and a language without a separator is taken whole.
    const std::string language = lowered(s.language.substr(0, s.language.find_first_of("-_")));
    auto found = item->texts.find(language);
    return found == item->texts.end() ? item->text : found->second;
}

// Entries without an id all carry 0, so 0 never matches. If an id occurs twice, the menu with the
// lower index wins.
const Item* itemById(State& s, int32_t id) {
    for (auto& [menu, items] : s.menus)
        for (const Item& item : items)
            if (item.id == id && id != 0) return &item;
    return nullptr;
}

// Letters, digits and four marks stay; any other byte becomes a percent code. "a b" gives "a%20b",
// and a character of two UTF-8 bytes gives two codes. The unsigned type keeps bytes above 127 at
// two hex digits, which with the percent sign and terminator fill hex exactly.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Goes on behind the inserted text, so a replacement that contains the searched text does not
// loop. from must not be empty, as an empty string is found everywhere.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The product file's link pattern with its fields filled in, each escaped for an address.
std::string linkAddress(std::string pattern, const std::string& target, const std::string& productId,
                        const std::string& version, const std::string& parameter, const std::string& language,
                        const std::string& extra) {
    // Escaping also keeps the steps apart: a target of "%LANG%" goes in as "%25LANG%25", which the
    // later language step does not match. A field absent from the pattern drops its value.
    replaceAll(pattern, "%TARGET%", escaped(target));
    replaceAll(pattern, "%PRODUCT%", escaped(productId));
    replaceAll(pattern, "%VERSION%", escaped(version));
    replaceAll(pattern, "%PARAM%", escaped(parameter));
    replaceAll(pattern, "%LANG%", escaped(language));
    replaceAll(pattern, "%EXTRA%", escaped(extra));
    return pattern;
}

// The desktop's default handler shows the page. Only web addresses go, and as one argument without a shell,
// so that nothing of a product file reaches a command line or opens a local program.
void openInBrowser(const std::string& address) {
    // An empty address, as an empty link pattern gives, ends here as well.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) return;
    char program[] = "xdg-open";
    // The argument array wants writable characters, hence the copy.
    std::string argument = address;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) return;
    // The handler may run as long as the browser; its end is collected aside.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

// The report's files in one zip in memory, each under its own base name.
bool zipFiles(const std::vector<std::string>& files, std::string& out) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return false;
    // On success the archive takes over the buffer; on failure it is still ours and is freed
    // below.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return false;
    }
    // zip_close gives up the archive's reference, and the finished bytes are read after that, so a
    // second reference is held until the end.
    zip_source_keep(buffer);
    for (const std::string& file : files) {
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        if (!source) continue;
        // "/tmp/logs/a.txt" is stored as "a.txt". Without a slash, npos + 1 wraps to 0 and the
        // whole name is kept.
        std::string name = file.substr(file.find_last_of('/') + 1);
        // With the overwrite flag the later of two files with the same base name replaces the
        // earlier. The archive owns the source only if the call succeeds.
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) zip_source_free(source);
    }
    // A failed close leaves the archive open, so it has to be discarded before our own reference
    // to the buffer goes.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return false;
    }
    bool ok = zip_source_open(buffer) == 0;
    if (ok) {
        char chunk[65536];
        zip_int64_t n;
        while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) out.append(chunk, size_t(n));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return ok;
}

// Claims the whole block as handled, since libcurl aborts the transfer on any other count. Without
// such a function the server's answer would be printed to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

bool isHttps(const std::string& address) { return address.rfind("https://", 0) == 0; }

}  // namespace

extern "C" {

int32_t tvnet_Init(int32_t) {
    // curl_easy_init would otherwise do this on first use, at a moment when other threads may
    // already run.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return TVNET_OK;
}

// Empties the lists but keeps the State, so calls that come later still get an answer: counts of 0
// and empty texts.
void tvnet_Destroy(void) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.menus.clear();
    s.channels.clear();
    s.messages.clear();
    s.reportFiles.clear();
    s.closeCallback = nullptr;
}

void tvnet_Shutdown(int32_t) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.shutDown = true;
}

// Given without a closing slash; tvnet_GetMenuItemsImagePNG adds one before the image name.
void tvnet_SetBaseFolder(const char16_t* folder) { state().baseFolder = narrow(folder); }
void tvnet_SetRegistryKey(uintptr_t, const char16_t*) {}
void tvnet_SetUserRegistryKey(uintptr_t, const char16_t*) {}

// The product file alone decides the result; a missing messages file is no failure. The lock is
// held across both loads, so the menu, channel and message calls do not see half-filled lists.
// Backslashes are turned before loading because loadMessages looks for the last "/" to find the
// folder.
int32_t tvnet_SetProductFile(const char16_t* path) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.productFile = narrow(path);
    // The program names it in its own way; the product file sits in the base folder.
    replaceAll(s.productFile, "\\", "/");
    loadMessages(s, s.productFile);
    return loadProduct(s, s.productFile) ? TVNET_OK : TVNET_FAILED;
}

void tvnet_SetProductID(const char16_t* id) { state().productId = narrow(id); }
void tvnet_SetProductName(const char16_t* name) { state().productName = narrow(name); }
void tvnet_SetProductVersion(const char16_t* version) { state().version = narrow(version); }
void tvnet_SetProductVersionState(int32_t) {}
void tvnet_SetProductLang(const char16_t* language) { state().language = narrow(language); }
void tvnet_SetOption(int32_t, int32_t) {}

void tvnet_SetOnCloseApplicationCallback(tvnet_CloseCallback callback, void* context) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.closeCallback = callback;
    s.closeContext = context;
}

int32_t tvnet_GetMenuItemsCount(int32_t menu) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.menus.find(menu);
    return it == s.menus.end() ? 0 : int32_t(it->second.size());
}

// An index out of range gives 0, the same as an entry without an id;
// tvnet_GetMenuItemsTextByMenuID answers 0 with an empty text.
int32_t tvnet_GetMenuItemsID(int32_t menu, int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const Item* item = itemAt(s, menu, index);
    return item ? item->id : 0;
}

char16_t* tvnet_GetMenuItemsText(int32_t menu, int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const Item* item = itemAt(s, menu, index);
    return wide(textOf(s, item));
}

char16_t* tvnet_GetMenuItemsImagePNG(int32_t menu, int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const Item* item = itemAt(s, menu, index);
    // "/opt/app" and "help.png" give "/opt/app/help.png". An entry without an image gives an empty
    // text and not the bare folder.
    return wide(item && !item->image.empty() ? s.baseFolder + "/" + item->image : std::string());
}

char16_t* tvnet_GetMenuItemsTextByMenuID(int32_t id) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const Item* item = itemById(s, id);
    return wide(textOf(s, item));
}

// An unknown id fails, while an entry without a link counts as done. The address is built as a
// copy under the lock, and the browser is started after the lock is released, so other calls do
// not wait for it.
int32_t tvnet_ProcessMenuItem(uint32_t, int32_t id) {
    State& s = state();
    std::string address;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const Item* item = itemById(s, id);
        if (!item) return TVNET_FAILED;
        if (item->link.empty()) return TVNET_OK;
        address = linkAddress(s.linkPattern, item->link, s.productId, s.version, "", s.language, "");
    }
    // An entry whose page cannot be shown still answers OK: a failure would close the program.
    openInBrowser(address);
    return TVNET_OK;
}

int32_t tvnet_ChannelsGetCount(void) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return int32_t(s.channels.size());
}

// An index out of range gives an empty id, which matches no channel in the calls below.
char16_t* tvnet_ChannelsGetID(int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return wide(index >= 0 && size_t(index) < s.channels.size() ? s.channels[size_t(index)].id : std::string());
}

char16_t* tvnet_ChannelsGetName(const char16_t* id) {
    return withChannel(id, [](Channel* c) { return wide(c ? c->name : std::string()); });
}
char16_t* tvnet_ChannelsGetDescription(const char16_t* id) {
    return withChannel(id, [](Channel* c) { return wide(c ? c->description : std::string()); });
}
char16_t* tvnet_ChannelsGetHint(const char16_t* id) {
    return withChannel(id, [](Channel* c) { return wide(c ? c->hint : std::string()); });
}
int32_t tvnet_ChannelsGetEnabled(const char16_t* id) {
    return withChannel(id, [](Channel* c) { return c && c->enabled ? 1 : 0; });
}
int32_t tvnet_ChannelsSettingsAllowed(const char16_t* id) {
    return withChannel(id, [](Channel* c) { return c && c->settingsAllowed ? 1 : 0; });
}
// Changes the loaded list in memory and nothing else; the next tvnet_SetProductFile reads the
// state from the file again.
void tvnet_ChannelsEnable(const char16_t* id, int32_t enabled) {
    withChannel(id, [enabled](Channel* c) {
        if (c && c->settingsAllowed) c->enabled = enabled != 0;
        return 0;
    });
}

int32_t tvnet_GetInAppMessageCount(void) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return int32_t(s.messages.size());
}

int32_t tvnet_GetInAppMessageType(int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return index >= 0 && size_t(index) < s.messages.size() ? s.messages[size_t(index)].type : 0;
}

char16_t* tvnet_GetInAppMessageText(int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return wide(index >= 0 && size_t(index) < s.messages.size() ? s.messages[size_t(index)].text : std::string());
}

// Confirms that the message exists and does nothing further with it.
int32_t tvnet_ProcessInAppMessage(uint32_t, int32_t index) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return index >= 0 && size_t(index) < s.messages.size() ? TVNET_OK : TVNET_FAILED;
}
// Hands back the same text as a new copy for the caller to free; null gives an empty one.
char16_t* tvnet_GetProductDisplayVersion(const char16_t* version) { return wide(narrow(version)); }
int32_t tvnet_LanguageSupportIsEnabled(void) { return 0; }

// Takes the pattern from the State and all the values from the arguments, null counting as empty.
// The result is UTF-8 from strdup and goes back through tvnet_FreeString.
char* tvnet_MakeLinkTargetURL(const char16_t* target, const char16_t* productId, const char16_t* version,
                              const char16_t* parameter, const char16_t* language, const char16_t* extra) {
    State& s = state();
    std::string pattern;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        pattern = s.linkPattern;
    }
    const std::string address = linkAddress(pattern, narrow(target), narrow(productId), narrow(version),
                                            narrow(parameter), narrow(language), narrow(extra));
    return strdup(address.c_str());
}

void tvnet_ProblemReportClearFiles(void) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.reportFiles.clear();
}

// Notes the path alone; the content is read when the report is sent.
void tvnet_ProblemReportAddFile(const char16_t* path) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.reportFiles.push_back(narrow(path));
}

void tvnet_SetProblemReportEndpoint(const char16_t* address, const char16_t* caFile) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    std::string endpoint = narrow(address);
    // An empty address keeps the current endpoint. The CA file is replaced in either case, and an
    // empty one means libcurl's default certificates.
    if (!endpoint.empty()) {
        s.reportEndpoint = endpoint;
        s.reportEndpointSet = true;
    }
    s.reportCAFile = narrow(caFile);
}

// Works on copies of the file list, endpoint and CA file, because the upload blocks this thread
// for up to a minute and other calls need the lock meanwhile.
int32_t tvnet_ProblemReportSend(uint32_t) {
    State& s = state();
    std::vector<std::string> files;
    std::string endpoint, caFile;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        files = s.reportFiles;
        endpoint = s.reportEndpoint;
        caFile = s.reportCAFile;
    }
    // Logs go to support only over a verified TLS peer.
    if (!isHttps(endpoint)) return TVNET_UPLOAD_FAILED;
    std::string archive;
    if (!zipFiles(files, archive)) return TVNET_UPLOAD_FAILED;
    CURL* curl = curl_easy_init();
    if (!curl) return TVNET_UPLOAD_FAILED;
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "report");
    curl_mime_filename(part, "report.zip");
    curl_mime_type(part, "application/zip");
    // libcurl copies the data into the form, so the form does not depend on archive afterwards.
    curl_mime_data(part, archive.data(), archive.size());
    part = curl_mime_addpart(form);
    curl_mime_name(part, "product");
    std::string product = s.productId + " " + s.version;
    curl_mime_data(part, product.c_str(), CURL_ZERO_TERMINATED);
    curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host; the option above checks only who issued it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle refers to the form without owning it, so it is freed separately and only after
    // the transfer.
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    // Both tests are needed: a reply of 404 or 500 is still CURLE_OK to libcurl, and status stays
    // 0 when no reply came.
    return result == CURLE_OK && status == 200 ? TVNET_OK : TVNET_UPLOAD_FAILED;
}

// Applies the same test as tvnet_ProblemReportSend, without trying a connection.
int32_t tvnet_CanContactSupport(uint32_t) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return isHttps(s.reportEndpoint) ? TVNET_SUPPORT_AVAILABLE : TVNET_OK;
}

// Matches the malloc in wide and the strdup in tvnet_MakeLinkTargetURL; null is allowed.
void tvnet_FreeString(char* text) { std::free(text); }
void tvnet_FreeWideString(char16_t* text) { std::free(text); }

}  // extern "C"
