/*
 * Compiles the bodies of dynamicCast for the five timeline item classes. The includes give the
 * casts the complete class types, which the header only declares. Its extern template lines stop
 * users from instantiating them, so each line there needs its twin here, or linking fails.
 */
#include "med/timeline/TimelineCasts.h"

#include "med/media/KMFVideo.h"
#include "med/controls/MovieDetailEditorCutDisplayItem.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"

namespace vesk {
template med::CMovieDetailEditorCutDisplayItem* dynamicCast<med::CMovieDetailEditorCutDisplayItem>(IBase*, bool);
template med::CTrackListBoxBlankItem* dynamicCast<med::CTrackListBoxBlankItem>(IBase*, bool);
template med::CTrackListBoxCreditsItem* dynamicCast<med::CTrackListBoxCreditsItem>(IBase*, bool);
template med::CTrackListBoxPictureItem* dynamicCast<med::CTrackListBoxPictureItem>(IBase*, bool);
template med::CTrackListBoxVideoClipItem* dynamicCast<med::CTrackListBoxVideoClipItem>(IBase*, bool);
}  // namespace vesk
