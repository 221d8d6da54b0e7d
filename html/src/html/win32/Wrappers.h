// The wrappers of page objects as the bridge makes them.
#pragma once

#include <string>

#include "html/win32/PageBridge.h"

namespace html::win32 {

vesk::P<IScriptObject> makeElementWrapper(const SPageRef& ref, const std::string& tag);
vesk::P<IScriptObject> makeMouseEventWrapper(const SPageRef& ref);
vesk::P<IScriptObject> makeDocumentWrapper(const SPageRef& ref);
vesk::P<IScriptObject> makeScriptWrapper(const SPageRef& ref);
// Calls the sink's listeners; the value the last one returned.
vesk::P<IScriptObject> dispatchEvent(CHtmlEvent* sink);

// The page object that a wrapper stands for; null for other kinds.
const SPageRef* pageRefOf(IScriptObject* object);

}  // namespace html::win32
