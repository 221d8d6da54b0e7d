// 1 GiB PUT to a local HTTPS server: the HTTP client reading from memory, and curl -T reading a sparse
// file of the same size. Both go to the same Python server, which reads and drops the body.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "curlpp/Http.h"
#include "https_fixture.h"

namespace {

// Times a 1 GiB HTTPS upload done by the client in this process and by a curl child process, both
// to the "/drop" address of the same server. servers() starts the servers on its first call and
// hands the same object to both benchmarks and to main, which stops them at the end. The client
// pulls its body from CZeroStream, while curl reads a sparse file, so both send zeros. Throughput
// is iterations times kSize.
constexpr int64_t kSize = int64_t(1) << 30;

// kSize bytes out of one buffer in memory.
class CZeroStream : public vesk::CObject, public virtual vesk::IInStream {
public:
    int64_t getPosition() override { return m_done; }
    int64_t getSize() override { return kSize; }
    bool isClosed() override { return false; }
    void close() override {}
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    void readFully(void* buffer, int32_t count) override { read(buffer, count); }
    // Hands out zeros and clamps the request to what is left. Reads of 100,000 bytes give 10,737
    // full ones and a last one of 41,824; after that it returns 0.
    int32_t read(void* buffer, int32_t count) override {
        int32_t n = int32_t(std::min<int64_t>(count, kSize - m_done));
        std::memset(buffer, 0, size_t(n));
        m_done += n;
        return n;
    }
    int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override { m_done += count; }
    int32_t skip(int32_t count) override { return m_done += count, count; }
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return m_done >= kSize; }

private:
    int64_t m_done = 0;
};

httpsfixture::CServers& servers() {
    static httpsfixture::CServers s;
    static bool started = s.start(CURLPP_PYTHON, CURLPP_TEST_DATA "/http_server.py");
    (void)started;
    return s;
}

void ClientPut(benchmark::State& state) {
    auto& s = servers();
    // The client and curl (by --cacert) are given the same CA file for the server's certificate.
    curlpp::http::httpSettings().caFile = s.caFile();
    auto address = vesk::create<vesk::CURI>(vesk::String::fromStdString(s.good.url("/drop")));
    for (auto _ : state) {
        // Client, request and stream are new for each upload; the stream has no way back to its
        // start once it is read.
        auto client = vesk::create<curlpp::http::CHTTPClient>();
        auto request = vesk::create<curlpp::http::CHTTPRawPutRequest>(
            address.get(), vesk::P<vesk::IInStream>(vesk::create<CZeroStream>()), vesk::String("application/octet-stream"));
        auto response = vesk::create<curlpp::http::CHTTPResponse>();
        if (client->perform(*request, *response) != 200) return state.SkipWithError("PUT failed");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void CurlPut(benchmark::State& state) {
    auto& s = servers();
    std::string file = (s.root / "gib").string();
    { std::ofstream(file, std::ios::binary).close(); }
    // The line above leaves an empty file; truncate then extends it to kSize without writing data,
    // and the gap reads as zeros.
    if (truncate(file.c_str(), kSize) != 0) return state.SkipWithError("no sparse file");
    std::string command = "curl -s -o /dev/null --http1.1 --cacert '" + s.caFile() + "' -T '" + file + "' '" +
                          s.good.url("/drop") + "'";
    // Each iteration starts a shell and curl, so their start-up is part of the time.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("curl failed");
    state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

// Real time is needed because curl's work happens in another process, whose CPU time is not
// counted here. Three iterations send 3 GiB per benchmark.
BENCHMARK(ClientPut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CurlPut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    servers().stop();
    return 0;
}
