// Text lookup by dotted key with the English default beside the key.
#pragma once

#include "vesk/Object.h"

namespace vesk {

// The text of the key in the current language, through the global string localizer; the default when
// the key has no translation. Placeholders are left for the caller to replace. Never raises.
String localize(const String& key, const String& defaultText);
// As localize, writing the text into out (callers that keep one String for several lookups).
void localizeInto(String& out, const String& key, const String& defaultText);

using LocalizeFunction = String (*)(const String& key, const String& defaultText);
// Replaces the lookup (null restores the global string localizer); for programs without language files.
void setLocalizeFunction(LocalizeFunction function);

}  // namespace vesk
