/*
 * Loads one shared library at construction and forwards two calls to its exports, each looked up
 * by name when the call is made. A failed load is kept as a null library, which the lookup turns
 * into a null symbol, so the callers need no check of their own.
 */
#include "kmf2/audio/SonbrookHandler.h"

#include <cmath>

#include "vesk/System.h"
#include "vesk/URI.h"

namespace sonbrookhandler {

CSonbrookHandler::CSonbrookHandler(const vesk::String& module) {
    // Never a bare name: the loader's search path must not choose which library runs.
    vesk::CURI file(vesk::String(u"lib") + module + vesk::String(u".so"));
    // Resolves the file name against the program's own URI, which puts the library beside the
    // executable.
    vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                       static_cast<const vesk::IURI*>(&file));
    const vesk::String path = vesk::pathFromURI(uri.get(), false);
    // Without a path nothing is loaded, and m_library stays null.
    if (!path.isNull() && !path.isEmpty()) m_library = vesk::getGlobal<vesk::IDynamicLibraryLoader>()->loadLibrary(path);
}

CSonbrookHandler::~CSonbrookHandler() { m_library.reset(); }

void* CSonbrookHandler::symbol(const char16_t* name) {
    return m_library ? m_library->getSymbol(vesk::String(name)) : nullptr;
}

bool CSonbrookHandler::isUsable() {
    return symbol(u"convertDeltaDBValue") && symbol(u"createNormalizeAnalysator");
}

double CSonbrookHandler::convertDeltaDBValue(double delta) {
    auto convert = reinterpret_cast<sonbrook::ConvertDeltaDBValueFunction>(symbol(u"convertDeltaDBValue"));
    // NaN marks the missing export, since 0 or a negative number could pass for a real result.
    return convert ? convert(delta) : std::nan("");
}

sonbrook::INormalizeAnalysator* CSonbrookHandler::createNormalizeAnalysator() {
    auto create = reinterpret_cast<sonbrook::CreateNormalizeAnalysatorFunction>(symbol(u"createNormalizeAnalysator"));
    return create ? create() : nullptr;
}

}  // namespace sonbrookhandler
