#pragma once
// The binding of the audio tools library: lib<name>.so from the program folder, loaded by its full path.
#include "sonbrook/NormalizeAnalysator.h"
#include "vesk/DynamicLibrary.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace sonbrookhandler {

class CSonbrookHandler : public vesk::CObject {
public:
    // A library that cannot be loaded leaves the handler without one; see isUsable.
    explicit CSonbrookHandler(const vesk::String& module = vesk::String(u"sonbrook"));
    ~CSonbrookHandler() override;

    // Whether the library is loaded and has both exports.
    bool isUsable();
    // The export "convertDeltaDBValue", looked up on each call; NaN without it.
    double convertDeltaDBValue(double delta);
    // The export "createNormalizeAnalysator"; null without it.
    sonbrook::INormalizeAnalysator* createNormalizeAnalysator();

private:
    void* symbol(const char16_t* name);

    vesk::P<vesk::IDynamicLibrary> m_library;
};

}  // namespace sonbrookhandler
