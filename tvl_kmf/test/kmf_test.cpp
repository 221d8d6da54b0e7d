/*
 * Checks the KMF C interface from outside, through its public functions: tables, lists, string and
 * URI conversion, plug-in modules, and graphs of nodes. Context and Own tie the C handles to
 * scopes, so that a test which stops early at an ASSERT still gives everything back. In the graph
 * tests packets go from the plug-in's "test.source" node through a connector queue into a Sink,
 * which records them for comparison. The module must be loaded into a context before that context
 * can create "test.source" nodes.
 */
#include "tvl_kmf/kmf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Declared first in a test, so it is destroyed last, after the Own handles that follow it have
// released their objects.
struct Context {
    Context() { EXPECT_EQ(kmf_create(&ctx), 0); }
    ~Context() { kmf_destroy(ctx); }
    KMFContext* ctx = nullptr;
};

// Takes over one reference and releases it at the end of the scope. Copying is deleted because two
// holders would release the same reference twice. A null pointer is allowed, which lets a test
// wrap the result of a call that is expected to fail.
template <class T>
struct Own {
    explicit Own(T* p = nullptr) : p(p) {}
    ~Own() { kmf_release(p); }
    Own(const Own&) = delete;
    T* p;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// Returns the keys in index order. They are copied into strings, so the result does not depend on
// later changes to the table.
std::vector<std::string> keysOf(const KMFTable* t)
{
    std::vector<std::string> keys;
    for (int i = 0; i < kmf_tableGetEntryCount(t); ++i) keys.emplace_back(kmf_tableGetKey(t, i));
    return keys;
}

TEST(Table, KeepsFirstOrderReplacesInPlaceAndConvertsNumbers)
{
    Context c;
    Own<KMFTable> t(kmf_newTable(c.ctx));
    ASSERT_TRUE(t.get());
    EXPECT_TRUE(kmf_tableSetString(t.get(), "mediatype", "audio"));
    EXPECT_TRUE(kmf_tableSetInt(t.get(), "channels", 2));
    // The value is 0 + 1500/1000, that is 1.5. Read as an integer below it gives 1, read as a
    // double 1.5.
    EXPECT_TRUE(kmf_tableSetFract(t.get(), "presentationtime", 0, 1500, 1000));
    EXPECT_TRUE(kmf_tableSetDouble(t.get(), "rate", 2.75));
    // A second set on a key that exists changes the value but not the place: "mediatype" stays at
    // index 0 and the count stays at four.
    EXPECT_TRUE(kmf_tableSetString(t.get(), "mediatype", "video"));
    EXPECT_EQ(keysOf(t.get()), (std::vector<std::string>{"mediatype", "channels", "presentationtime", "rate"}));

    EXPECT_STREQ(kmf_tableGetString(t.get(), "mediatype", "x"), "video");
    EXPECT_STREQ(kmf_tableGetString(t.get(), "channels", "x"), "x");  // not a string
    EXPECT_EQ(kmf_tableGetInt(t.get(), "channels", -1), 2);
    // An unusual default such as -7 shows that the caller's own value comes back, not a fixed one.
    EXPECT_EQ(kmf_tableGetInt(t.get(), "missing", -7), -7);
    EXPECT_EQ(kmf_tableGetInt(t.get(), "presentationtime", -1), 1);
    EXPECT_DOUBLE_EQ(kmf_tableGetDouble(t.get(), "presentationtime", -1), 1.5);
    // 2.75 is cut to 2; rounding would give 3.
    EXPECT_EQ(kmf_tableGetInt(t.get(), "rate", -1), 2);
    EXPECT_DOUBLE_EQ(kmf_tableGetDouble(t.get(), "mediatype", -1), -1);
    int64_t w, n, d;
    // The three parts come back as they were set. 1500/1000 is neither reduced nor split into 1
    // and 500/1000.
    ASSERT_TRUE(kmf_tableGetFract(t.get(), "presentationtime", &w, &n, &d));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(n, 1500);
    EXPECT_EQ(d, 1000);
    // A zero denominator has no value and a null text is no string, so both setters report
    // failure.
    EXPECT_FALSE(kmf_tableSetFract(t.get(), "bad", 0, 1, 0));
    EXPECT_FALSE(kmf_tableSetString(t.get(), "nulltext", nullptr));
}

TEST(Table, DataIsCopiedAndClonesAreDeep)
{
    Context c;
    Own<KMFTable> t(kmf_newTable(c.ctx));
    unsigned char bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(kmf_tableSetData(t.get(), "data", bytes, sizeof bytes));
    // Changes the caller's buffer after the set. The check for 1 further down proves that the
    // table holds its own bytes.
    bytes[0] = 9;
    Own<KMFList> inner(kmf_newList(c.ctx));
    kmf_listAddString(inner.get(), "left");
    kmf_tableSet(t.get(), "channelids", kmf_asValue(inner.get()));

    KMFValue* copyValue = nullptr;
    ASSERT_TRUE(kmf_valueClone(kmf_asValue(t.get()), &copyValue));
    // Takes over the reference that the clone call handed out, so the copy is released separately
    // from the original.
    Own<KMFTable> copy(kmf_asTable(copyValue));
    ASSERT_TRUE(copy.get());
    kmf_listAddString(inner.get(), "right");  // the copy must not see this

    const void* p = nullptr;
    size_t size = 0;
    // The pointer leads into data that the table owns, so it is not freed here, and the copy must
    // outlive its use.
    ASSERT_TRUE(kmf_tableGetData(copy.get(), "data", &p, &size, 0));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(static_cast<const unsigned char*>(p)[0], 1);
    Own<KMFValue> ids(kmf_tableGet(copy.get(), "channelids"));
    // The original list now holds "left" and "right", while the cloned one still has its single
    // entry.
    EXPECT_EQ(kmf_listGetEntryCount(kmf_asList(ids.get())), 1);
    // Asking for data under a key that holds a list fails instead of reinterpreting the value. The
    // next check shows the same for a cast: a table taken as a string gives null.
    EXPECT_FALSE(kmf_tableGetData(copy.get(), "channelids", &p, &size, 0));
    EXPECT_FALSE(kmf_asString(kmf_asValue(copy.get())));
}

TEST(List, KeepsReferencesAndHonoursItsMaximum)
{
    Context c;
    Own<KMFList> l(kmf_newList(c.ctx));
    KMFString* s = kmf_newString(c.ctx, "center");
    ASSERT_TRUE(kmf_listAdd(l.get(), kmf_asValue(s)));
    kmf_release(s);  // the list's own reference keeps it
    // Reading an entry hands the caller a reference of its own, which must be released like any
    // other.
    Own<KMFValue> first(kmf_listGetEntry(l.get(), 0));
    EXPECT_STREQ(kmf_stringGetValue(kmf_asString(first.get())), "center");

    // One entry is there already, so "b" reaches the limit of 2 and "c" is refused without
    // changing the count. Once the first entry is removed there is room again and the same "c"
    // goes in.
    kmf_listSetMaxEntryCount(l.get(), 2);
    EXPECT_TRUE(kmf_listAddString(l.get(), "b"));
    EXPECT_FALSE(kmf_listAddString(l.get(), "c"));
    EXPECT_EQ(kmf_listGetEntryCount(l.get()), 2);
    // The list's reference passes to the caller, so the string can still be read after it has left
    // the list.
    Own<KMFValue> removed(kmf_listRemoveFirst(l.get()));
    EXPECT_STREQ(kmf_stringGetValue(kmf_asString(removed.get())), "center");
    EXPECT_TRUE(kmf_listAddString(l.get(), "c"));
    // An index past the end gives null, so there is nothing to release.
    EXPECT_EQ(kmf_listGetEntry(l.get(), 5), nullptr);
}

TEST(Strings, Utf8ToUtf16KeepsBytesThatAreNotUtf8)
{
    Context c;
    // A byte that does not belong to valid UTF-8 becomes the code unit 0xDC00 plus its value, so
    // 0xFF turns into 0xDCFF and no input byte is lost. The literal "a\xff" "b" is split because b
    // is a hex digit and would otherwise be read as part of the escape.
    struct Case {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"abc", u"abc"},
        {"\xc3\xa4\xe2\x82\xac", u"\u00e4\u20ac"},
        {"\xf0\x9f\x8e\xb5", u"\U0001F3B5"},
        {"a\xff" "b", u"a\xdcff" "b"},
        {"\xc3", u"\xdcc3"},
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},  // an encoded surrogate is not UTF-8
        {"", u""},
    };
    for (const auto& cs : cases) {
        uint16_t* w = kmf_utf8ToUTF16(c.ctx, cs.in);
        ASSERT_TRUE(w);
        // Reads up to the terminating zero and copies the text, so the buffer can be freed
        // afterwards. The comparison is an EXPECT, so a mismatch still reaches the kmf_free call.
        std::u16string got(reinterpret_cast<const char16_t*>(w));
        EXPECT_EQ(got, cs.out) << cs.in;
        kmf_free(c.ctx, w);
    }
}

TEST(Strings, UriToFilePath)
{
    Context c;
    struct Case {
        const char* uri;
        const char* path;  // null: refused
    } cases[] = {
        {"file:///tmp/a%20b.mp3", "/tmp/a b.mp3"},
        {"file://localhost/x.mp3", "/x.mp3"},
        {"file:/x.mp3", "/x.mp3"},
        {"file:///music/%C3%A4.mp3#frag", "/music/\xc3\xa4.mp3"},
        {"/plain/path.mp3", "/plain/path.mp3"},
        {"file://server/share/x.mp3", nullptr},
        {"http://example.org/x.mp3", nullptr},
        {"file:///a%00b", nullptr},
        {"file:///a%zz", nullptr},
        {"relative.mp3", nullptr},
        {"file:relative.mp3", nullptr},
    };
    // Accepted are absolute paths and file URIs with no host or with localhost; %20 is decoded to
    // a space and the fragment is dropped. Refused are other hosts and schemes, relative paths,
    // escapes that are not hex, and %00, which would end the C string early.
    for (const auto& cs : cases) {
        Own<KMFString> p(kmf_uriToFilePath(c.ctx, cs.uri));
        if (cs.path) {
            // Must be an ASSERT, since the next line reads the string.
            ASSERT_TRUE(p.get()) << cs.uri;
            EXPECT_STREQ(kmf_stringGetValue(p.get()), cs.path);
        } else {
            EXPECT_FALSE(p.get()) << cs.uri;
        }
    }
}

TEST(Modules, LoadByPathOrNameOnceAndRefuseTheRest)
{
    Context c;
    EXPECT_TRUE(kmf_loadPluginModule(c.ctx, KMF_TEST_MODULE));
    // Same file by its bare name: no second init (which would fail on the taken name).
    EXPECT_TRUE(kmf_loadPluginModule(c.ctx, "kmf_test_module"));
    // The ending does not matter: this name also leads to the module that is already loaded.
    EXPECT_TRUE(kmf_loadPluginModule(c.ctx, "kmf_test_module.dll"));
    Own<KMFPlugin> plugin(kmf_findPlugin(c.ctx, "test.source"));
    EXPECT_TRUE(plugin.get());

    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"/nonexistent/libnothing.so", KMF_ERROR_NOT_FOUND},
        {"no_such_module", KMF_ERROR_NOT_FOUND},
        {"../bin/libkmf_test_module.so", KMF_ERROR_INVALID_ARGUMENT},
        {"", KMF_ERROR_INVALID_ARGUMENT},
        {KMF_LIBRARY, KMF_ERROR_LOAD},  // no entry point
    };
    // The error code tells the cases apart: a file that cannot be found, a name that is not
    // accepted as an argument, and a library that exists but has no entry point.
    for (const auto& cs : cases) {
        EXPECT_FALSE(kmf_loadPluginModule(c.ctx, cs.name)) << cs.name;
        EXPECT_EQ(kmf_getLastError(c.ctx), cs.error) << cs.name;
    }
}

// A sink node whose input connector collects the "seq" values it receives.
struct Sink {
    std::vector<int64_t> seqs;
    int ends = 0;
    bool fail = false;
    // Empties the whole queue on each call. A packet with a nonzero "endofstream" is counted in
    // ends; the others add their "seq", or -1 if they have none.
    static int work(KMFPortConnector* connector)
    {
        auto* s = static_cast<Sink*>(kmf_portConnectorGetUserData(connector));
        // The queue call returns a reference, so each run of this function has to release one.
        Own<KMFList> q(kmf_portConnectorGetQueue(connector));
        while (KMFValue* v = kmf_listRemoveFirst(q.get())) {
            KMFTable* t = kmf_asTable(v);
            if (kmf_tableGetInt(t, "endofstream", 0)) ++s->ends;
            else s->seqs.push_back(kmf_tableGetInt(t, "seq", -1));
            // The removed value belongs to this function, so it is released only after its last
            // read.
            kmf_release(v);
        }
        // The result is chosen after the queue is drained, so a failing sink still records what it
        // received.
        return s->fail ? 0 : 1;
    }
    // Runs when a connection is made. The work function gets only the connector, so the Sink
    // pointer is passed on from the port to the connector here.
    static int connected(KMFPort* port, KMFPortConnector* connector)
    {
        kmf_portConnectorSetUserData(connector, kmf_portGetUserData(port));
        kmf_portConnectorSetWorkFunc(connector, work);
        return 1;
    }
    // The caller receives the port's reference. The node's own handle ends with this function and
    // the graph keeps the node. The port stores a bare pointer to this Sink, which must therefore
    // exist whenever the graph works.
    KMFPort* addTo(KMFGraph* g, const char* portclass)
    {
        Own<KMFNode> node(kmf_graphAddNewNode(g, "sink"));
        KMFPort* port = kmf_nodeAddNewPort(node.get(), KMF_PORT_INPUT, "sink.in");
        Own<KMFTable> d(kmf_newTable(kmf_objectGetContext(g)));
        kmf_tableSetString(d.get(), "portclass", portclass);
        kmf_portSetDescription(port, kmf_asValue(d.get()));
        kmf_portSetUserData(port, this);
        kmf_portSetMaxConnections(port, 1);
        kmf_portSetOnConnectFunc(port, connected);
        return port;
    }
};

TEST(Graph, SchedulerMovesPacketsToTheEndAndFinishes)
{
    Context c;
    ASSERT_TRUE(kmf_loadPluginModule(c.ctx, KMF_TEST_MODULE));
    Own<KMFGraph> g(kmf_newGraph(c.ctx, 1));
    int64_t src = kmf_graphDirectCreateNode(g.get(), "test.source", 0);
    // Node identifiers are nonzero; 0 reports that no node was created.
    ASSERT_NE(src, 0);
    EXPECT_EQ(kmf_graphFindNode(g.get(), "test.source"), src);
    EXPECT_EQ(kmf_graphDirectCreateNode(g.get(), "no.such.plugin", 0), 0);

    // Unconnected, the source lacks its minimum connection and does not run.
    EXPECT_TRUE(kmf_graphWork(g.get()));
    EXPECT_TRUE(kmf_graphGetFinishedForNow(g.get()));

    Own<KMFTable> cmd(kmf_newTable(c.ctx));
    kmf_tableSetString(cmd.get(), "command", "count");
    kmf_tableSetInt(cmd.get(), "count", 4);
    EXPECT_TRUE(kmf_graphDoNodeCommand(g.get(), src, cmd.get()));
    // The source knows only "count", so it refuses this command and sets the error checked below.
    kmf_tableSetString(cmd.get(), "command", "other");
    EXPECT_FALSE(kmf_graphDoNodeCommand(g.get(), src, cmd.get()));
    EXPECT_EQ(kmf_getLastError(c.ctx), KMF_ERROR_NOT_SUPPORTED);

    Sink sink;
    Own<KMFPort> in(sink.addTo(g.get(), "data"));
    Own<KMFPort> out(kmf_graphFindNodePort(g.get(), src, "test.source.out"));
    ASSERT_TRUE(out.get());
    // Input first works too; the port direction decides.
    ASSERT_TRUE(kmf_graphCreateConnection(g.get(), in.get(), out.get()));
    EXPECT_EQ(kmf_portGetConnectionCount(in.get()), 1);
    EXPECT_FALSE(kmf_graphCreateConnection(g.get(), out.get(), in.get()));  // sink takes one

    int rounds = 0;
    // The graph reported itself finished before the connection was made; it must no longer do so
    // here, or the loop would not run at all. The limit of 100 turns a graph that never finishes
    // into a failed check instead of a hang.
    while (!kmf_graphGetFinishedForNow(g.get()) && rounds < 100) {
        EXPECT_TRUE(kmf_graphWork(g.get()));
        ++rounds;
    }
    EXPECT_EQ(sink.seqs, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(sink.ends, 1);
    // The source sends one packet per round: four numbers and then the end packet.
    EXPECT_EQ(rounds, 5);

    Own<KMFNode> node(kmf_graphGetNode(g.get(), src));
    // One node that is not finished is enough to make the whole graph unfinished.
    kmf_nodeSetFinishedForNow(node.get(), 0);
    EXPECT_FALSE(kmf_graphGetFinishedForNow(g.get()));
}

TEST(Graph, RefusesMismatchedPortsAndRestsFailingWork)
{
    Context c;
    ASSERT_TRUE(kmf_loadPluginModule(c.ctx, KMF_TEST_MODULE));
    Own<KMFGraph> g(kmf_newGraph(c.ctx, 0));
    int64_t src = kmf_graphDirectCreateNode(g.get(), "test.source", 0);
    Own<KMFPort> out(kmf_graphFindNodePort(g.get(), src, "test.source.out"));

    Sink wrong;
    Own<KMFPort> wrongIn(wrong.addTo(g.get(), "staticcommand"));
    // The directions fit, but the port classes "data" and "staticcommand" differ.
    EXPECT_FALSE(kmf_graphCreateConnection(g.get(), out.get(), wrongIn.get()));
    EXPECT_EQ(kmf_getLastError(c.ctx), KMF_ERROR_REFUSED);
    EXPECT_FALSE(kmf_graphCreateConnection(g.get(), out.get(), out.get()));

    // The class and direction match this time, so what stands in the way is that the ports belong
    // to different graphs.
    Own<KMFGraph> other(kmf_newGraph(c.ctx, 0));
    Sink foreign;
    Own<KMFPort> foreignIn(foreign.addTo(other.get(), "data"));
    EXPECT_FALSE(kmf_graphCreateConnection(g.get(), out.get(), foreignIn.get()));

    Sink failing;
    failing.fail = true;
    Own<KMFPort> in(failing.addTo(g.get(), "data"));
    ASSERT_TRUE(kmf_graphCreateConnection(g.get(), out.get(), in.get()));
    // The sink's work function returns 0, which surfaces as the result of the whole round.
    EXPECT_FALSE(kmf_graphWork(g.get()));
    EXPECT_EQ(kmf_getLastError(c.ctx), KMF_ERROR_FAILED);
}

// Kept outside the test because the destroy function is a plain function pointer, so the lambda
// cannot capture anything.
int destroyed = 0;

TEST(Graph, ReleasingTheGraphRunsDestroyFunctionsEvenAfterTheContextEnds)
{
    KMFContext* ctx = nullptr;
    // Created without the Context helper, since the test ends the context itself midway and the
    // helper would destroy it again.
    ASSERT_EQ(kmf_create(&ctx), 0);
    ASSERT_TRUE(kmf_loadPluginModule(ctx, KMF_TEST_MODULE));
    KMFGraph* g = kmf_newGraph(ctx, 0);
    int64_t src = kmf_graphDirectCreateNode(g, "test.source", 0);
    Sink sink;
    Own<KMFPort> in(sink.addTo(g, "data"));
    Own<KMFPort> out(kmf_graphFindNodePort(g, src, "test.source.out"));
    ASSERT_TRUE(kmf_graphCreateConnection(g, out.get(), in.get()));
    Own<KMFNode> own(kmf_graphAddNewNode(g, "own"));
    kmf_nodeSetDestroyFunc(own.get(), [](KMFNode*) { ++destroyed; });

    kmf_destroy(ctx);  // the graph keeps the context and the module's code alive
    EXPECT_TRUE(kmf_graphWork(g));
    EXPECT_EQ(sink.seqs.size(), 1u);
    destroyed = 0;
    kmf_release(g);
    // The handle own still holds a reference to the node, so it is the end of the graph that runs
    // the destroy function, not the last release of the node.
    EXPECT_EQ(destroyed, 1);
    // A port kept past the graph still answers, with no connections left.
    EXPECT_EQ(kmf_portGetConnectionCount(in.get()), 0);
    Own<KMFNode> n(kmf_portGetNode(in.get()));
    EXPECT_STREQ(kmf_nodeGetName(n.get()), "sink");
}

TEST(Graph, StaticCommandNodeDescribesItsPort)
{
    Context c;
    Own<KMFGraph> g(kmf_newGraph(c.ctx, 1));
    Own<KMFTable> params(kmf_newTable(c.ctx));
    kmf_tableSetString(params.get(), "uri", "file:///x.mp3");
    Own<KMFNode> node(kmf_graphAddNewStaticCommandNode(g.get(), "read", params.get(), "command:read", 0));
    ASSERT_TRUE(node.get());
    Own<KMFPort> port(kmf_graphFindNodePort(g.get(), kmf_nodeGetID(node.get()), "command:read"));
    ASSERT_TRUE(port.get());
    EXPECT_EQ(kmf_portGetDirection(port.get()), KMF_PORT_OUTPUT);
    Own<KMFValue> d(kmf_portGetDescription(port.get()));
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(d.get()), "uri", ""), "file:///x.mp3");
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(d.get()), "portclass", ""), "staticcommand");
    EXPECT_STREQ(kmf_tableGetString(kmf_asTable(d.get()), "command", ""), "read");
    // The port description has gained "portclass" and "command", but in a table of its own.
    EXPECT_EQ(kmf_tableGetEntryCount(params.get()), 1);  // the caller's table is untouched
}

}  // namespace

TEST(Graph, WalkOverTheNodesBoxedCreationAndTheErrorLog)
{
    Context c;
    ASSERT_TRUE(kmf_loadPluginModule(c.ctx, KMF_TEST_MODULE));
    Own<KMFGraph> g(kmf_newGraph(c.ctx, 1));
    EXPECT_EQ(kmf_graphGetFirstNode(g.get()), nullptr);
    Own<KMFNode> first(kmf_graphAddNewNode(g.get(), "first"));
    const int64_t boxed = kmf_graphDirectCreateNodeInBox(g.get(), "test.source", 7);
    ASSERT_NE(boxed, 0);
    EXPECT_EQ(kmf_graphDirectCreateNodeInBox(g.get(), "no.such.plugin", 0), 0);
    // Kept because the log text is looked up by this code further down.
    const int error = kmf_getLastError(c.ctx);
    EXPECT_EQ(error, KMF_ERROR_NOT_FOUND);
    Own<KMFNode> last(kmf_graphAddNewNode(g.get(), "last"));

    std::vector<std::string> names;
    // The walk follows the order of creation. Nothing is released in it, unlike with
    // kmf_graphGetNode, whose result has to be given back.
    for (KMFNode* n = kmf_graphGetFirstNode(g.get()); n; n = kmf_nodeGetNext(n)) {
        names.push_back(kmf_nodeGetName(n));
        kmf_nodeSetFinishedForNow(n, 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "test.source", "last"}));
    // The mark set during the walk is visible through the older handle, so both lead to the same
    // node.
    EXPECT_TRUE(kmf_nodeGetFinishedForNow(last.get()));
    EXPECT_EQ(kmf_nodeGetNext(nullptr), nullptr);

    Own<KMFValue> log(kmf_getLog(c.ctx, error));
    Own<KMFString> text(kmf_logGetText(log.get()));
    ASSERT_TRUE(text.get());
    EXPECT_STREQ(kmf_stringGetValue(text.get()), "kmf error 2: not found");
    EXPECT_EQ(kmf_logGetText(nullptr), nullptr);
}
