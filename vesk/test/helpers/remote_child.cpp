// The serving end of the remote-procedure tests: procedures over the socket given as fd 3.
// Exit codes: 0 after "Quit", 3 when the connection fell out of step, 4 when the parent went away.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vesk/MemoryBlock.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/win32/SocketStream.h"

using namespace vesk;

namespace {

// The in-class initialisers build a, b and result before the constructor body runs, so
// addParameter() and addResult() are given live variables. execute() then works on those same
// objects, and the other procedures that keep their variables as members follow this pattern.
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
    // The added mark makes the reply differ from the request: "hi" comes back as "hi!".
    void execute() override { result->setValue(text->getValue() + String(u"!")); }
    P<CRemoteVarString> text = create<CRemoteVarString>(String(u"text"));
    P<CRemoteVarString> result = create<CRemoteVarString>(String(u"Result"));
};

class CHalf : public CRemoteFunction {
public:
    CHalf() : CRemoteFunction(String(u"half")) {
        addParameter(x);
        addResult(result);
    }
    void execute() override { result->setValue(x->getValue() / 2); }
    P<CRemoteVarDouble> x = create<CRemoteVarDouble>(String(u"x"));
    P<CRemoteVarDouble> result = create<CRemoteVarDouble>(String(u"Result"));
};

class CIsEven : public CRemoteFunction {
public:
    CIsEven() : CRemoteFunction(String(u"isEven")) {
        addParameter(n);
        addResult(result);
    }
    // The comparison with 0 also holds for negative numbers: -3 % 2 is -1, so -3 is not even,
    // while -4 % 2 is 0.
    void execute() override { result->setValue(n->getValue() % 2 == 0); }
    P<CRemoteVarInteger64> n = create<CRemoteVarInteger64>(String(u"n"));
    P<CRemoteVarBool> result = create<CRemoteVarBool>(String(u"Result"));
};

class CReverse : public CRemoteFunction {
public:
    CReverse() : CRemoteFunction(String(u"reverse")) {
        addParameter(block);
        addResult(result);
    }
    // The bytes go into a second block of the same size, so no input byte is overwritten before it
    // is read. For the three bytes 1 2 3, out[0] takes in[2] and the result is 3 2 1. An empty
    // block skips the loop and gives an empty result.
    void execute() override {
        P<IMemoryBlock> in = P<IMemoryBlock>::share(castTo<IMemoryBlock>(block->getValue().get()));
        P<CMemoryBlock> out = create<CMemoryBlock>(in->getSize());
        for (int32_t i = 0; i < in->getSize(); ++i) out->getData()[i] = in->getData()[in->getSize() - 1 - i];
        result->setValue(P<ISerializable>(out));
    }
    P<CRemoteVarObject> block = create<CRemoteVarObject>(String(u"block"), adopt<ISerializable>(new CMemoryBlock()));
    P<CRemoteVarObject> result = create<CRemoteVarObject>(String(u"Result"));
};

class CWhereIs : public CRemoteFunction {
public:
    CWhereIs() : CRemoteFunction(String(u"whereIs")) {
        addParameter(uri);
        addResult(result);
    }
    // A null URI is a legal argument here and is answered with a fixed text, so getPath() is never
    // called on it.
    void execute() override {
        P<IURI> u = uri->getValue();
        result->setValue(u ? u->getPath() : String(u"(null)"));
    }
    P<CRemoteVarURI> uri = create<CRemoteVarURI>(String(u"uri"));
    P<CRemoteVarString> result = create<CRemoteVarString>(String(u"Result"));
};

class CFail : public CRemoteFunction {
public:
    // No member keeps the result, since execute() always leaves by its throw and never sets one.
    CFail() : CRemoteFunction(String(u"fail")) { addResult(create<CRemoteVarInteger>(String(u"Result"))); }
    void execute() override { throw CError(String(u"boom")); }
};

// A void procedure; "count" answers how many arrived.
int g_notes = 0;
// The text is declared as a parameter but not read, so no member keeps it. The counter is a global
// because CNote and CCount are separate objects that share it.
class CNote : public CRemoteVoid {
public:
    CNote() : CRemoteVoid(String(u"note")) { addParameter(create<CRemoteVarString>(String(u"text"))); }
    void execute() override { ++g_notes; }
};
class CCount : public CRemoteFunction {
public:
    CCount() : CRemoteFunction(String(u"count")) { addResult(result); }
    // The total runs from the start of the process and is not reset by asking: after three notes,
    // two counts in a row both answer 3.
    void execute() override { result->setValue(g_notes); }
    P<CRemoteVarInteger> result = create<CRemoteVarInteger>(String(u"Result"));
};

// The target of the served "Quit": ends the loop.
bool g_quit = false;
// It has no connection of its own, hence the null streams and the false from processNextCall();
// the calls are read by the CRemoteStreamClient in main(). Only quit() has an effect.
class CControl : public CObject, public virtual IRemote {
public:
    bool processNextCall() override { return false; }
    void quit() override { g_quit = true; }
    P<IInStream> getInStream() override { return nullptr; }
    P<IOutStream> getOutStream() override { return nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
    // An argument replaces the default descriptor; atoi() turns text that is no number into 0,
    // which is standard input.
    int fd = argc > 1 ? std::atoi(argv[1]) : 3;
    P<win32::CSocketHandle> socket(adopt(new win32::CSocketHandle(fd)));
    // Both streams are built on the one socket handle, as a socket carries both directions.
    P<CRemoteStreamClient> remote(adopt(new CRemoteStreamClient(
        adopt<IInStream>(new win32::CSocketInStream(socket)), adopt<IOutStream>(new win32::CSocketOutStream(socket)))));
    P<CControl> control(adopt(new CControl()));
    remote->addProcedure(adopt<CRemoteProc>(new CAdd()));
    remote->addProcedure(adopt<CRemoteProc>(new CEcho()));
    remote->addProcedure(adopt<CRemoteProc>(new CHalf()));
    remote->addProcedure(adopt<CRemoteProc>(new CIsEven()));
    remote->addProcedure(adopt<CRemoteProc>(new CReverse()));
    remote->addProcedure(adopt<CRemoteProc>(new CWhereIs()));
    remote->addProcedure(adopt<CRemoteProc>(new CFail()));
    remote->addProcedure(adopt<CRemoteProc>(new CNote()));
    remote->addProcedure(adopt<CRemoteProc>(new CCount()));
    // This is the only way g_quit gets set; without it the loop would have no exit with code 0.
    // All procedures are added before the loop reads its first call.
    remote->addProcedure(adopt<CRemoteProc>(new CRemoteStreamClient::QuitProc(control.get())));
    // quit() runs inside processNextCall() and only sets the flag, so that call is completed
    // first, and the disconnect test below still comes before the flag is looked at.
    while (!g_quit) {
        try {
            remote->processNextCall();
        } catch (const CFinishedError&) {
            // A finished stream ends the process here with 4 and never gets to the disconnect
            // test, which gives 3.
            return 4;
        } catch (const CException& e) {
            if (!remote->isDisconnected()) continue;  // a failed call, answered with an error reply
        }
        // Reached after a call that returned normally as well as after an exception that left the
        // connection down.
        if (remote->isDisconnected()) {
            std::fprintf(stderr, "remote_child: connection closed\n");
            return 3;
        }
    }
    return 0;
}
