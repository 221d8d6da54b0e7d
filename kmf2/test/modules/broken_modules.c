/* Test modules that fail to give a plug-in: one without the entry point, one whose entry gives null. */
#include <stddef.h>

#ifdef KMF2_TEST_NULL_PLUGIN
__attribute__((visibility("default"))) void* kmf2_pluginCreate(void* context) {
    (void)context;
    return NULL;
}
#else
__attribute__((visibility("default"))) int kmf2_testNothingHere(void) { return 0; }
#endif
