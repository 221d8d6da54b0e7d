// A child program for the named-pipe tests; it connects to the pipe named by its second argument.
//   hold NAME               sends "hello" and waits until it is killed
//   check NAME SEED COUNT   takes COUNT messages, checks them against the generator, answers the good count
//   remote NAME             serves remote procedures on the endpoint's work thread until "Quit"
// Exit codes: 0 done, 2 could not connect, 3 a message was wrong, 4 the parent went away.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/win32/NamedPipe.h"

using namespace vesk;

namespace {

int check(IPipeClient* pipe, uint32_t seed, int count) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> got(65536);
    int32_t good = 0;
    for (int i = 0; i < count; ++i) {
        size_t size = 1 + gen() % 65536;
        pipe->read(got.data(), 1);
        // The rest of this message, and nothing of the next (after a one-byte message the next one shows).
        bool ok = size == 1 || pipe->getAvailable() == int32_t(size - 1);
        int32_t available = pipe->getAvailable();
        pipe->read(got.data() + 1, int32_t(size - 1));
        uint64_t x = gen() | 1;
        size_t wrong = size;
        for (size_t k = 0; k < size; ++k) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            if (got[k] != uint8_t(x) && wrong == size) wrong = k;
        }
        if (ok && wrong == size)
            ++good;
        else
            std::fprintf(stderr, "pipe_child: message %d of %zu bytes: %d left after the first, first wrong byte %zu\n",
                         i, size, int(available), wrong);
    }
    pipe->write(&good, sizeof good);
    return good == count ? 0 : 3;
}

class CAdd : public CRemoteFunction {
public:
    CAdd() : CRemoteFunction(String(u"add")) {
        addParameter(a);
        addParameter(b);
        addResult(result);
    }
    void execute() override { result->setValue(a->getValue() + b->getValue()); }
    P<CRemoteVarInteger> a = create<CRemoteVarInteger>(String(u"a"));
    P<CRemoteVarInteger> b = create<CRemoteVarInteger>(String(u"b"));
    P<CRemoteVarInteger> result = create<CRemoteVarInteger>(String(u"Result"));
};

class CEcho : public CRemoteFunction {
public:
    CEcho() : CRemoteFunction(String(u"echo")) {
        addParameter(text);
        addResult(result);
    }
    void execute() override { result->setValue(text->getValue() + String(u"!")); }
    P<CRemoteVarString> text = create<CRemoteVarString>(String(u"text"));
    P<CRemoteVarString> result = create<CRemoteVarString>(String(u"Result"));
};

// Answers with the id of the thread that ran it, so the caller can see the work thread served it.
class CWhere : public CRemoteFunction {
public:
    CWhere() : CRemoteFunction(String(u"where")) { addResult(result); }
    void execute() override { result->setValue(::gettid() == ::getpid() ? String(u"main") : String(u"worker")); }
    P<CRemoteVarString> result = create<CRemoteVarString>(String(u"Result"));
};

class CControl : public CObject, public virtual IRemote {
public:
    bool processNextCall() override { return false; }
    void quit() override { done->set(); }
    P<IInStream> getInStream() override { return nullptr; }
    P<IOutStream> getOutStream() override { return nullptr; }
    P<ISignal> done = createSignal();
};

int serve(IPipeClient* pipe) {
    P<CRemoteStreamClient> remote(
        adopt(new CRemoteStreamClient(P<IInStream>(pipe->getInStream()), P<IOutStream>(pipe->getOutStream()))));
    P<CControl> control(adopt(new CControl()));
    remote->addProcedure(adopt<CRemoteProc>(new CAdd()));
    remote->addProcedure(adopt<CRemoteProc>(new CEcho()));
    remote->addProcedure(adopt<CRemoteProc>(new CWhere()));
    remote->addProcedure(adopt<CRemoteProc>(new CRemoteStreamClient::QuitProc(control.get())));
    remote->startWorkThread(5);
    int code = 0;
    while (!control->done->wait(200)) {
        if (!pipe->isConnected()) {
            code = 4;
            break;
        }
    }
    remote->stopWorkThread();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    std::string mode = argv[1];
    P<IPipeClient> pipe = getGlobal<IPipeManager>()->createPipeClient(String::fromStdString(argv[2]));
    if (!pipe->connect()) return 2;
    try {
        if (mode == "hold") {
            pipe->write("hello", 5);
            for (;;) ::pause();
        }
        if (mode == "check" && argc > 4) return check(pipe.get(), uint32_t(std::atoi(argv[3])), std::atoi(argv[4]));
        if (mode == "remote") return serve(pipe.get());
    } catch (const CFinishedError&) {
        return 4;
    } catch (const CException& e) {
        std::fprintf(stderr, "pipe_child: %s\n", e.getText().toStdString().c_str());
        return 3;
    }
    return 100;
}
