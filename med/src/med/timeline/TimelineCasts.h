// The casts to the timeline item classes, compiled once in the editor library (callers pass true to follow
// delegates). Each gives null for a null object, a refused cast or an object that holds no such item.
#pragma once

#include "vesk/Object.h"

namespace med {
class CMovieDetailEditorCutDisplayItem;
class CTrackListBoxBlankItem;
class CTrackListBoxCreditsItem;
class CTrackListBoxPictureItem;
class CTrackListBoxVideoClipItem;
}  // namespace med

namespace vesk {
extern template med::CMovieDetailEditorCutDisplayItem* dynamicCast<med::CMovieDetailEditorCutDisplayItem>(IBase*, bool);
extern template med::CTrackListBoxBlankItem* dynamicCast<med::CTrackListBoxBlankItem>(IBase*, bool);
extern template med::CTrackListBoxCreditsItem* dynamicCast<med::CTrackListBoxCreditsItem>(IBase*, bool);
extern template med::CTrackListBoxPictureItem* dynamicCast<med::CTrackListBoxPictureItem>(IBase*, bool);
extern template med::CTrackListBoxVideoClipItem* dynamicCast<med::CTrackListBoxVideoClipItem>(IBase*, bool);
}  // namespace vesk
