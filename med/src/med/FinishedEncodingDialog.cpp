/*
 * Passes each help topic unchanged to the global application object, which must exist.
 */
#include "med/FinishedEncodingDialog.h"

#include "med/DivadAvidavApp.h"

namespace med {

void CGraphicsHelpProvider::showHelp(const wxString& topic) { vesk::getGlobal<CDivadAvidavApp>()->showHelp(topic); }

}  // namespace med
