// Remote procedures: the wire over memory streams, and two processes over a socket pair.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/URI.h"
#include "vesk/win32/SocketStream.h"
#include "vesk/win32/ThreadImpl.h"

extern char** environ;

using namespace vesk;

namespace vesk {
void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}  // namespace vesk

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(CMemoryIOStream* s) {
    P<IMemoryBlock> b = s->getBlock();
    return Bytes(b->getData(), b->getData() + b->getSize());
}

// The calling side's procedures do nothing themselves.
class CCall : public CRemoteFunction {
public:
    using CRemoteFunction::CRemoteFunction;
    void execute() override {}
};
class CVoidCall : public CRemoteVoid {
public:
    using CRemoteVoid::CRemoteVoid;
    void execute() override {}
};

P<CCall> function(const char16_t* name) { return adopt(new CCall(String(name))); }

P<CCall> addCall(int a, int b, const char16_t* firstName = u"a") {
    P<CCall> f = function(u"add");
    f->addParameter(create<CRemoteVarInteger>(String(firstName), a));
    f->addParameter(create<CRemoteVarInteger>(String(u"b"), b));
    f->addResult(create<CRemoteVarInteger>(String(u"Result")));
    return f;
}

class CListener : public CObject, public virtual IRemoteConnectionListener {
public:
    void remoteConnectionClosed(IRemote*, const String& why) override { reasons.push_back(why.toStdString()); }
    std::vector<std::string> reasons;
};

// Calls go to `sent`; replies come from `replies`, prepared before the call.
struct MemoryPair {
    P<CMemoryIOStream> sent = create<CMemoryIOStream>();
    P<CMemoryIOStream> replies = create<CMemoryIOStream>();
    P<CDataOutStream> replyWriter = create<CDataOutStream>(P<IOutStream>(replies));
    P<CRemoteStreamClient> client = create<CRemoteStreamClient>(P<IInStream>(replies), P<IOutStream>(sent));
    P<CListener> listener = create<CListener>();
    MemoryPair() { client->setConnectionListener(listener); }
    void rewindReplies() { replies->seek(0); }
};

std::string helper(const char* name) {
    const char* dir = std::getenv("VESK_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/vesk_helper_" + name;
}

// The child serves on its end of a socket pair, handed over as fd 3.
struct Child {
    Child() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        std::string path = helper("remote_child");
        char* argv[] = {path.data(), const_cast<char*>("3"), nullptr};
        EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0) << path;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        socket = adopt(new win32::CSocketHandle(fds[0]));
        remote = create<CRemoteStreamClient>(adopt<IInStream>(new win32::CSocketInStream(socket)),
                                             adopt<IOutStream>(new win32::CSocketOutStream(socket)));
    }
    ~Child() {
        if (pid > 0) {
            socket->shutdown();
            wait();
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    P<win32::CSocketHandle> socket;
    P<CRemoteStreamClient> remote;
};

}  // namespace

TEST(RemoteWire, VoidCallWritesTwoStringsAndItsParametersAndReadsNothing) {
    MemoryPair pair;
    P<CVoidCall> note(adopt(new CVoidCall(String(u"n"))));
    note->addParameter(create<CRemoteVarBool>(String(u"b"), true));
    pair.client->call(note.get());
    EXPECT_EQ(bytesOf(pair.sent.get()), (Bytes{4, 0, 0, 0, 'v', 'o', 'i', 'd', 1, 0, 0, 0, 'n', 1, 0, 0, 0, 'b', 1}));
    EXPECT_EQ(pair.replies->getPosition(), 0);
}

// The endpoint's own wrapper of the stream it writes goes with the endpoint, after calls as before them.
TEST(RemoteWire, AnEndpointThatGoesLetsGoOfTheStreamItWrote) {
    for (int calls : {0, 3}) {
        P<CMemoryIOStream> sent = create<CMemoryIOStream>(), replies = create<CMemoryIOStream>();
        {
            P<CRemoteStreamClient> client = create<CRemoteStreamClient>(P<IInStream>(replies), P<IOutStream>(sent));
            for (int i = 0; i < calls; ++i) {
                P<CVoidCall> note(adopt(new CVoidCall(String(u"n"))));
                client->call(note.get());
            }
        }
        EXPECT_EQ(sent->getRefCount(), 1) << calls << " calls";
        EXPECT_EQ(replies->getRefCount(), 1) << calls << " calls";
    }
}

TEST(RemoteWire, RepliesOfTheCallingSide) {
    struct Case {
        const char16_t* reply;
        const char* error;  // null: the call succeeds
        bool disconnects;
    };
    const Case cases[] = {
        {u"return", nullptr, false},
        {u"Error: disk full", "Error: disk full", false},
        {u"failed with Error: x", "failed with Error: x", false},
        {u"notfound", "Remote Procedure not found on host: add", false},
        {u"Return", "Unexpected return received: Return", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.reply).toStdString());
        MemoryPair pair;
        pair.replyWriter->writeString(String(c.reply));
        create<CRemoteVarInteger>(String(u"Result"), 42)->serialize(pair.replyWriter.get());
        pair.rewindReplies();
        P<CCall> add = addCall(1, 2);
        if (!c.error) {
            EXPECT_EQ(pair.client->callInteger(add.get()), 42);
        } else {
            try {
                pair.client->call(add.get());
                ADD_FAILURE() << "no error";
            } catch (const CRemoteException& e) {
                EXPECT_EQ(e.getText().toStdString(), c.error);
            }
        }
        EXPECT_EQ(pair.listener->reasons.size(), c.disconnects ? 1u : 0u);
        EXPECT_EQ(pair.client->isDisconnected(), c.disconnects);
    }
}

// A reply whose length cannot be read leaves the stream out of step: the caller closes it.
TEST(RemoteWire, AnUnreadableReplyClosesTheCallingSide) {
    MemoryPair pair;
    pair.replyWriter->writeInt(-7);
    pair.replyWriter->writeString(String(u"return"));
    pair.rewindReplies();
    P<CCall> add = addCall(1, 2);
    EXPECT_THROW(pair.client->call(add.get()), CStreamError);
    EXPECT_TRUE(pair.client->isDisconnected());
    EXPECT_EQ(pair.listener->reasons, std::vector<std::string>{"The data stream holds an impossible length."});
    EXPECT_THROW(pair.client->call(add.get()), CRemoteException);
}

TEST(RemoteWire, TypedCallOfTheWrongKindIsACastError) {
    MemoryPair pair;
    pair.replyWriter->writeString(String(u"return"));
    create<CRemoteVarInteger>(String(u"Result"), 1)->serialize(pair.replyWriter.get());
    pair.rewindReplies();
    P<CCall> add = addCall(1, 2);
    EXPECT_THROW(pair.client->callString(add.get()), CCastError);
}

TEST(RemoteWire, UriAndStructVariablesCarryNoName) {
    struct Rec {
        int32_t x;
        double y;
    };
    P<CMemoryIOStream> mem = create<CMemoryIOStream>();
    P<CDataOutStream> out = create<CDataOutStream>(P<IOutStream>(mem));
    create<CRemoteVarURI>(String(u"u"), nullptr)->serialize(out.get());
    EXPECT_EQ(bytesOf(mem.get()), (Bytes{1}));
    Rec rec{7, 0.5};
    create<CRemoteVarStruct<Rec>>(String(u"r"), &rec)->serialize(out.get());
    mem->seek(0);
    P<CDataInStream> in = create<CDataInStream>(P<IInStream>(mem));
    P<CRemoteVarURI> uri = create<CRemoteVarURI>(String(u"u"), CURI(String(u"file:///x")).clone().get());
    uri->deserialize(in.get());
    EXPECT_EQ(uri->getValue().get(), nullptr);
    P<CRemoteVarStruct<Rec>> back = create<CRemoteVarStruct<Rec>>(String(u"r"), nullptr);
    back->deserialize(in.get());
    EXPECT_EQ(back->getValue().x, 7);
    EXPECT_EQ(back->getValue().y, 0.5);

    // Another size raises before any record byte is read.
    P<CDataInStream> bad = create<CDataInStream>(
        adopt<IInStream>(new CMemoryIOStream(adopt<IMemoryBlock>(new CMemoryBlock(5, "\x03\0\0\0z")))));
    try {
        back->deserialize(bad.get());
        FAIL() << "no error";
    } catch (const CRemoteException& e) {
        EXPECT_EQ(e.getText(), String(u"CRemoveVarStruct: size of struct is different"));
    }
    EXPECT_EQ(bad->getPosition(), 4);
}

TEST(RemoteWire, ServingSideOutOfStepClosesAndTellsItsOwner) {
    struct Case {
        std::function<void(IDataOutStream*)> call;
        const char* raised;  // null: processNextCall reports false
        Bytes reply;
    };
    const Case cases[] = {
        {[](IDataOutStream* o) { o->writeString(String(u"function")); o->writeString(String(u"nosuch")); o->writeInt(5); },
         nullptr, {8, 0, 0, 0, 'n', 'o', 't', 'f', 'o', 'u', 'n', 'd'}},
        {[](IDataOutStream* o) { o->writeString(String(u"void")); o->writeString(String(u"nosuch")); },
         "Remote Procedure not found on this computer", {}},
        {[](IDataOutStream* o) {
             o->writeString(String(u"function"));
             o->writeString(String(u"add"));
             o->writeString(String(u"zz"));
             o->writeInt(1);
         },
         "Parameter not expected", {}},
        {[](IDataOutStream* o) { o->writeString(String(u"method")); }, nullptr, {}},
        // A length no stream can hold, in the kind and in the name: nothing after it is read as a call.
        {[](IDataOutStream* o) {
             o->writeInt(0x7FFFFFF0);
             o->writeString(String(u"void"));
             o->writeString(String(u"add"));
         },
         "The data stream holds an impossible length.", {}},
        {[](IDataOutStream* o) {
             o->writeString(String(u"function"));
             o->writeInt(-2);
             o->writeString(String(u"void"));
         },
         "The data stream holds an impossible length.", {}},
    };
    for (const Case& c : cases) {
        P<CMemoryIOStream> calls = create<CMemoryIOStream>();
        c.call(adopt(new CDataOutStream(P<IOutStream>(calls))).get());
        calls->seek(0);
        P<CMemoryIOStream> replies = create<CMemoryIOStream>();
        P<CRemoteStreamClient> server = create<CRemoteStreamClient>(P<IInStream>(calls), P<IOutStream>(replies));
        P<CListener> listener = create<CListener>();
        server->setConnectionListener(listener);
        P<CCall> add = addCall(0, 0);
        server->addProcedure(add);
        if (c.raised) {
            try {
                server->processNextCall();
                ADD_FAILURE() << "no error";
            } catch (const CException& e) {
                EXPECT_EQ(e.getText().toStdString(), c.raised);
            }
        } else {
            EXPECT_FALSE(server->processNextCall());
        }
        EXPECT_EQ(bytesOf(replies.get()), c.reply);
        EXPECT_EQ(listener->reasons.size(), 1u);
        EXPECT_TRUE(calls->isClosed());
        EXPECT_FALSE(server->processNextCall());  // nothing more is read
    }
}

// A stream that counts the writes it is given; on a pipe each write is a message the peer wakes up for.
class CCountingOutStream : public CObject, public virtual IOutStream {
public:
    int64_t getPosition() override { return bytes->getPosition(); }
    int64_t getSize() override { return bytes->getSize(); }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void write(const void* buffer, int32_t count) override {
        ++writes;
        bytes->write(buffer, count);
    }
    int32_t writeSome(const void* buffer, int32_t count) override {
        write(buffer, count);
        return count;
    }
    void flush() override {}

    P<CMemoryIOStream> bytes = create<CMemoryIOStream>();
    int writes = 0;
};

// A call and a reply reach the stream under the endpoint in one write each, with the bytes they had field by
// field; a block too large to gather goes through whole, in step with what comes before and after it.
TEST(RemoteWire, CallsAndRepliesLeaveInOneWriteEach) {
    struct Case {
        const char* name;
        bool served;  // the serving side's reply instead of the caller's call
        int32_t textLength;
        int maxWrites;
    };
    const Case cases[] = {
        {"call", false, 5, 1},
        {"reply", true, 5, 1},
        {"call with a large block", false, 200000, 3},
        {"reply with a large block", true, 200000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string units(size_t(c.textLength), u'x');
        const String text(units.c_str());
        P<CMemoryIOStream> expected = create<CMemoryIOStream>();
        P<CDataOutStream> reference = create<CDataOutStream>(P<IOutStream>(expected));
        P<CCountingOutStream> out = create<CCountingOutStream>();
        P<CMemoryIOStream> in = create<CMemoryIOStream>();
        P<CDataOutStream> inWriter = create<CDataOutStream>(P<IOutStream>(in));
        P<CRemoteStreamClient> endpoint = create<CRemoteStreamClient>(P<IInStream>(in), P<IOutStream>(out));
        class CEcho : public CRemoteFunction {
        public:
            CEcho() : CRemoteFunction(String(u"echo")) {
                addParameter(text);
                addResult(result);
            }
            void execute() override { result->setValue(text->getValue()); }
            P<CRemoteVarString> text = create<CRemoteVarString>(String(u"text"));
            P<CRemoteVarString> result = create<CRemoteVarString>(String(u"Result"));
        };
        P<CEcho> echo(adopt(new CEcho()));
        if (c.served) {
            inWriter->writeString(String(u"function"));
            inWriter->writeString(String(u"echo"));
            create<CRemoteVarString>(String(u"text"), text)->serialize(inWriter.get());
            in->seek(0);
            endpoint->addProcedure(echo);
            ASSERT_TRUE(endpoint->processNextCall());
            reference->writeString(String(u"return"));
            create<CRemoteVarString>(String(u"Result"), text)->serialize(reference.get());
        } else {
            inWriter->writeString(String(u"return"));
            create<CRemoteVarString>(String(u"Result"), text)->serialize(inWriter.get());
            in->seek(0);
            echo->text->setValue(text);
            EXPECT_EQ(endpoint->callString(echo.get()), text);
            reference->writeString(String(u"function"));
            reference->writeString(String(u"echo"));
            create<CRemoteVarString>(String(u"text"), text)->serialize(reference.get());
        }
        EXPECT_EQ(bytesOf(out->bytes.get()), bytesOf(expected.get()));
        EXPECT_GE(out->writes, 1);
        EXPECT_LE(out->writes, c.maxWrites);
    }
}

TEST(RemoteWire, WorkThreadNeedsAPipe) {
    MemoryPair pair;
    try {
        pair.client->startWorkThread(10);
        FAIL() << "no error";
    } catch (const CRemoteException& e) {
        EXPECT_EQ(e.getText(), String(u"Work in Thread only possible with named Pipe Streams"));
    }
    pair.client->stopWorkThread();
}

// The serving side on its own work thread, within this process.
TEST(RemoteWire, WorkThreadServesCallsOverASocketPair) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    P<win32::CSocketHandle> a(adopt(new win32::CSocketHandle(fds[0]))), b(adopt(new win32::CSocketHandle(fds[1])));
    P<CRemoteStreamClient> caller = create<CRemoteStreamClient>(adopt<IInStream>(new win32::CSocketInStream(a)),
                                                                adopt<IOutStream>(new win32::CSocketOutStream(a)));
    P<CRemoteStreamClient> server = create<CRemoteStreamClient>(adopt<IInStream>(new win32::CSocketInStream(b)),
                                                                adopt<IOutStream>(new win32::CSocketOutStream(b)));
    class CTwice : public CRemoteFunction {
    public:
        CTwice() : CRemoteFunction(String(u"twice")) {
            addParameter(n);
            addResult(result);
        }
        void execute() override { result->setValue(n->getValue() * 2); }
        P<CRemoteVarInteger> n = create<CRemoteVarInteger>(String(u"n"));
        P<CRemoteVarInteger> result = create<CRemoteVarInteger>(String(u"Result"));
    };
    server->addProcedure(adopt<CRemoteProc>(new CTwice()));
    server->startWorkThread(1);
    EXPECT_FALSE(server->processNextCall());  // refused while the thread serves
    for (int i = 0; i < 20; ++i) {
        P<CCall> twice = function(u"twice");
        twice->addParameter(create<CRemoteVarInteger>(String(u"n"), i));
        twice->addResult(create<CRemoteVarInteger>(String(u"Result")));
        EXPECT_EQ(caller->callInteger(twice.get()), 2 * i);
    }
    server->stopWorkThread();
}

TEST(RemoteProcess, CallsByNameAndQuit) {
    Child child;
    CRemoteStreamClient* remote = child.remote.get();
    EXPECT_EQ(remote->callInteger(addCall(2, 40).get()), 42);

    P<CCall> echo = function(u"echo");
    echo->addParameter(create<CRemoteVarString>(String(u"text"), String(u"h\u00e9llo")));
    echo->addResult(create<CRemoteVarString>(String(u"Result")));
    EXPECT_EQ(remote->callString(echo.get()), String(u"h\u00e9llo!"));

    P<CCall> half = function(u"half");
    half->addParameter(create<CRemoteVarDouble>(String(u"x"), 5.0));
    half->addResult(create<CRemoteVarDouble>(String(u"Result")));
    EXPECT_EQ(remote->callDouble(half.get()), 2.5);

    P<CCall> even = function(u"isEven");
    even->addParameter(create<CRemoteVarInteger64>(String(u"n"), int64_t(1) << 40));
    even->addResult(create<CRemoteVarBool>(String(u"Result")));
    EXPECT_TRUE(remote->callBool(even.get()));

    // An object out and another back: a memory block of 300 KB reversed by the child.
    P<CMemoryBlock> block = create<CMemoryBlock>(300000);
    for (int32_t i = 0; i < block->getSize(); ++i) block->getData()[i] = uint8_t(i * 7);
    P<CCall> reverse = function(u"reverse");
    reverse->addParameter(create<CRemoteVarObject>(String(u"block"), P<ISerializable>(block)));
    reverse->addResult(create<CRemoteVarObject>(String(u"Result")));
    P<CMemoryBlock> target = create<CMemoryBlock>();
    P<ISerializable> back = remote->callObject(reverse.get(), target.get());
    ASSERT_EQ(back.get(), static_cast<ISerializable*>(target.get()));
    ASSERT_EQ(target->getSize(), 300000);
    EXPECT_EQ(target->getData()[0], uint8_t(299999 * 7));
    EXPECT_EQ(target->getData()[299999], 0);

    P<CCall> where = function(u"whereIs");
    where->addParameter(create<CRemoteVarURI>(String(u"uri"), CURI(String(u"file:///tmp/a%20b")).clone().get()));
    where->addResult(create<CRemoteVarString>(String(u"Result")));
    EXPECT_EQ(remote->callString(where.get()), String(u"/tmp/a b"));
    P<CCall> whereNull = function(u"whereIs");
    whereNull->addParameter(create<CRemoteVarURI>(String(u"uri"), nullptr));
    whereNull->addResult(create<CRemoteVarString>(String(u"Result")));
    EXPECT_EQ(remote->callString(whereNull.get()), String(u"(null)"));

    for (int i = 0; i < 3; ++i) {
        P<CVoidCall> note(adopt(new CVoidCall(String(u"note"))));
        note->addParameter(create<CRemoteVarString>(String(u"text"), String(u"n")));
        remote->call(note.get());
    }
    P<CCall> count = function(u"count");
    count->addResult(create<CRemoteVarInteger>(String(u"Result")));
    EXPECT_EQ(remote->callInteger(count.get()), 3);

    // A failing procedure answers with an error reply; the connection stays in step.
    P<CCall> fail = function(u"fail");
    fail->addResult(create<CRemoteVarInteger>(String(u"Result")));
    try {
        remote->call(fail.get());
        ADD_FAILURE() << "no error";
    } catch (const CRemoteException& e) {
        EXPECT_EQ(e.getText(), String(u"Error: boom"));
    }
    EXPECT_EQ(remote->callInteger(addCall(1, 1).get()), 2);

    remote->quit();
    EXPECT_EQ(child.wait(), 0);
}

TEST(RemoteProcess, UnknownProcedureRaisesAndTheChildCloses) {
    Child child;
    P<CCall> missing = function(u"nosuch");
    missing->addParameter(create<CRemoteVarInteger>(String(u"x"), 1));
    try {
        child.remote->call(missing.get());
        FAIL() << "no error";
    } catch (const CRemoteException& e) {
        EXPECT_EQ(e.getText(), String(u"Remote Procedure not found on host: nosuch"));
    }
    EXPECT_EQ(child.wait(), 3);
    EXPECT_THROW(child.remote->call(addCall(1, 2).get()), CException);
}

TEST(RemoteProcess, OutOfStepCallsEndTheConnectionInsteadOfReadingOn) {
    const std::vector<std::function<void(IDataOutStream*)>> calls = {
        // A parameter of another name.
        [](IDataOutStream* o) {
            o->writeString(String(u"function"));
            o->writeString(String(u"add"));
            o->writeString(String(u"x"));
            o->writeInt(1);
        },
        // A hostile length inside a record: nothing large is allocated, the child closes.
        [](IDataOutStream* o) {
            o->writeString(String(u"function"));
            o->writeString(String(u"echo"));
            o->writeString(String(u"text"));
            o->writeUInt32(0xFFFFFFF0u);
            o->write("abc", 3);
        },
        [](IDataOutStream* o) {
            o->writeString(String(u"function"));
            o->writeString(String(u"reverse"));
            o->writeString(String(u"block"));
            o->writeBool(false);
            o->writeInt32(-5);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        Child child;
        calls[i](castTo<IDataOutStream>(child.remote->getOutStream()));
        EXPECT_EQ(child.wait(), 3);
        // The caller sees the end of the connection instead of waiting forever.
        EXPECT_THROW(castTo<IDataInStream>(child.remote->getInStream())->readString(), CException);
    }
}

// The work thread's pieces: a member callback that does not hold its object, a thread and a signal.
TEST(RemoteWorkThreadParts, ThreadRunsTheRecordOnceAndJoinWaitsForIt) {
    class CJob : public CObject {
    public:
        void run() {
            ++runs;
            go->wait(-1);
        }
        int runs = 0;
        P<ISignal> go = createSignal();
    };
    P<CJob> job = create<CJob>();
    P<ICallback> record = makeMemberCallback(job.get(), &CJob::run, false);
    EXPECT_EQ(job->getRefCount(), 1);  // not held
    P<IThread> thread = createThread(record);
    EXPECT_THROW(thread->join(20), CError);  // still waiting for go
    job->go->set();
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(job->runs, 1);
    P<ICallback> holding = makeMemberCallback(job.get(), &CJob::run, true);
    EXPECT_EQ(job->getRefCount(), 2);
    holding = nullptr;
    EXPECT_EQ(job->getRefCount(), 1);
}
