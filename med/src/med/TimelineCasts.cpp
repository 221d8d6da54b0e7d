/*
 * Instantiates dynamicCast for the timeline's item types, so that code which sees only its
 * declaration can link to these instances. The item headers are included because a cast to a class
 * needs its complete definition at the point of instantiation.
 */
#include "med/TimelineCasts.h"

#include "med/KMFVideo.h"
#include "med/MovieDetailEditorCutDisplayItem.h"
#include "med/MovieDiscHandler.h"
#include "med/TrackListBoxCreditsItem.h"
#include "med/TrackListBoxItems.h"
#include "med/TrackListBoxPictureItem.h"
#include "med/TrackListBoxVideoClipItem.h"

namespace vesk {
template med::CMovieDetailEditorCutDisplayItem* dynamicCast<med::CMovieDetailEditorCutDisplayItem>(IBase*, bool);
template med::CTrackListBoxBlankItem* dynamicCast<med::CTrackListBoxBlankItem>(IBase*, bool);
template med::CTrackListBoxCreditsItem* dynamicCast<med::CTrackListBoxCreditsItem>(IBase*, bool);
template med::CTrackListBoxPictureItem* dynamicCast<med::CTrackListBoxPictureItem>(IBase*, bool);
template med::CTrackListBoxVideoClipItem* dynamicCast<med::CTrackListBoxVideoClipItem>(IBase*, bool);
}  // namespace vesk
