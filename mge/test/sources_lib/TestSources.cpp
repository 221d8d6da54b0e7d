// The test sources (with their first reference, which the caller takes over) for the encoder slave, which loads this library when MGE_SLV_TEST_SOURCES names it.
#include "../sources.h"

extern "C" __attribute__((visibility("default"))) mge::moviedisc_kmf2::ISourceProvider* mge_createTestSourceProvider() {
    mge::moviedisc_kmf2::ISourceProvider* provider = new mge::test::CTestSources();
    return provider;
}
