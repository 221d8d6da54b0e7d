#include "mge/Slave.h"
namespace mge::slv {
vesk::P<IGraphBuilder> createSlaveGraphBuilder(const std::string&, uint64_t, int,
                                               const std::vector<std::pair<std::string, std::string>>&) {
    throw moviedisc_kmf2::CError(3, "the encoder slave is not built yet");
}
}
