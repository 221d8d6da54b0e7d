/*
 * vandrel: a two-input wipe filter over 32-bit pictures. At time t the top
 * rows come from input 1 and the rest from input 0; the boundary moves from
 * the top edge (t = 0) to the bottom edge (t = duration).
 *
 * Every function takes the record made by mfilter_initInfoStore and answers
 * 0 on success or -1 with the reason in mfilter_getLastError.
 */
#ifndef VANDREL_MFILTER_H
#define VANDREL_MFILTER_H

#if defined(VANDREL_BUILDING)
#define MFILTER_API __attribute__((visibility("default")))
#else
#define MFILTER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MFilterInfoStore MFilterInfoStore;

MFILTER_API int mfilter_initInfoStore(MFilterInfoStore** out);
/* "duration" (seconds), "width" and "height" (pixels); other names are ignored. */
MFILTER_API int mfilter_setParam(MFilterInfoStore* store, const char* name, const char* value);
/* Makes the output picture; a later open after a size change makes it anew. */
MFILTER_API int mfilter_open(MFilterInfoStore* store);
/* format and flags are not used by this filter. */
MFILTER_API int mfilter_setInputImage(MFilterInfoStore* store, int index, int format, int flags, int width,
                                      int height, const void* pixels, int stride);
/* The output stays valid until the next call of this function or the release. */
MFILTER_API int mfilter_beginReadFrame(MFilterInfoStore* store, double t, void** pixels, int* stride);
MFILTER_API int mfilter_endReadFrame(MFilterInfoStore* store);
MFILTER_API int mfilter_nextFrame(MFilterInfoStore* store);
MFILTER_API int mfilter_getInputCount(MFilterInfoStore* store);
MFILTER_API const char* mfilter_getLastError(MFilterInfoStore* store);
MFILTER_API int mfilter_releaseInfoStore(MFilterInfoStore* store);

#ifdef __cplusplus
}
#endif

#endif
