// A scripted encoder slave for the protocol tests; MGE_FAKE_SLAVE_SCRIPT picks the script.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mge/Slave.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"

using namespace mge::slv;

namespace {

struct SPipe {
    vesk::P<vesk::IPipeClient> client;
    vesk::P<vesk::CDataInStream> in;

    void send(IDataPacket* packet, const std::function<void(vesk::IDataOutStream*)>& body = nullptr) {
        vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
        vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
        writePacket(out.get(), packet);
        if (body) body(out.get());
        vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
        client->write(block->getData(), block->getSize());
    }
    vesk::P<IDataPacket> receive() { return readPacket(in.get()); }
    CFunctionCallPacket* call(vesk::P<IDataPacket>& holder) {
        holder = receive();
        return asFunctionCall(holder.get());
    }
    void result(int value) {
        CFunctionCallPacket reply(1);
        reply.setInt("intresult", value);
        send(&reply);
    }
};

bool connectTo(SPipe& pipe, const char* name) {
    pipe.client = vesk::getGlobal<vesk::IPipeManager>()->createPipeClient(vesk::String(name));
    if (!pipe.client->connect()) return false;
    pipe.in = vesk::create<vesk::CDataInStream>(vesk::P<vesk::IInStream>(pipe.client->getInStream()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string script = std::getenv("MGE_FAKE_SLAVE_SCRIPT") ? std::getenv("MGE_FAKE_SLAVE_SCRIPT") : "";
    const std::string crashLog = vesk::pathFromURI(vesk::create<vesk::CURI>(vesk::String(argv[3])).get(), false).toStdString();
    if (script == "intruder") {
        // Another process connects in the slave's place.
        const pid_t child = ::fork();
        if (child == 0) {
            SPipe pipe;
            connectTo(pipe, argv[2]);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            std::_Exit(0);
        }
        ::waitpid(child, nullptr, 0);
        return 0;
    }
    if (script == "bigcrashlog" || script == "exit3") {
        SPipe pipe;
        if (!connectTo(pipe, argv[2])) return 1;
        vesk::P<IDataPacket> holder;
        pipe.call(holder);
        if (script == "exit3") return 3;
        const int fd = ::open(crashLog.c_str(), O_WRONLY | O_APPEND);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 2; ++i)
            if (::write(fd, block.data(), block.size()) < 0) return 1;
        return 1;
    }
    SPipe pipe;
    if (!connectTo(pipe, argv[2])) return 1;
    bool sawLogFile = false;
    CAckPacket ack;
    try {
        for (;;) {
            vesk::P<IDataPacket> holder;
            CFunctionCallPacket* call = pipe.call(holder);
            switch (call->getId()) {
                case 3: pipe.result(1); break;
                case 10: sawLogFile = true; pipe.send(&ack); break;
                case 9: pipe.result(2); break;
                case 8: pipe.send(&ack); break;
                case 13: {
                    if (script == "logfile") {
                        pipe.result(sawLogFile ? 1 : 0);
                        break;
                    }
                    if (script == "unknown18") {
                        // An image for a listener nobody registered, then one for the video stream.
                        std::vector<uint8_t> pixels(4 * 4 * 4, 0x7F);
                        moviedisc::kmfstatus::CRGBImage image(4, 4, pixels.data(), 16);
                        for (int id : {7, 0}) {
                            CFunctionCallPacket preview(18);
                            preview.setInt("encoderlistenerid", id);
                            preview.setString("imagetype", "IRGBImage");
                            pipe.send(&preview, [&](vesk::IDataOutStream* out) { image.write(out); });
                            vesk::P<IDataPacket> answer = pipe.receive();
                            if (answer->getTypeName().toStdString() != "CAckPacket") return 4;
                        }
                        std::vector<uint8_t> y(16, 0x50), u(4, 0x80), v(4, 0x80);
                        moviedisc::kmfstatus::CYUV420Image yuv(4, 4, y.data(), 4, u.data(), 2, v.data(), 2);
                        CFunctionCallPacket preview(18);
                        preview.setInt("encoderlistenerid", 0);
                        preview.setString("imagetype", "IYUV420Image");
                        pipe.send(&preview, [&](vesk::IDataOutStream* out) { yuv.write(out); });
                        pipe.receive();
                        CFunctionCallPacket position(16);
                        position.setInt("encoderlistenerid", 1);
                        position.setString("timestamp", "1.5");
                        pipe.send(&position);
                        pipe.receive();
                        pipe.result(1);
                        break;
                    }
                    if (script == "abort17") {
                        // Asks until the program says stop, then finishes the run as a slave would.
                        for (;;) {
                            CFunctionCallPacket question(17);
                            question.setInt("encoderlistenerid", 0);
                            pipe.send(&question);
                            vesk::P<IDataPacket> answer;
                            if (pipe.call(answer)->getInt("intresult") == 1) break;
                        }
                        CFunctionCallPacket tick(14);
                        pipe.send(&tick);
                        pipe.receive();
                        pipe.result(0);
                        break;
                    }
                    pipe.result(1);
                    break;
                }
                default: pipe.send(&ack); break;
            }
        }
    } catch (...) {
    }
    return 0;
}
