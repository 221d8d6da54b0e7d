#pragma once
// A slave's failure as the user knows it: the file it could not read, or what it could not write.
#include <optional>

#include <wx/string.h>

#include "vesk/Exception.h"

namespace med {

struct SSlaveFailure {
    wxString file;
    bool writing = false;
};
// The file of a slave that failed reading or writing (or of the encoder's slave, which writes output): output
// whenever it was writing, since the slaves write only intermediate files; none for any other error.
std::optional<SSlaveFailure> slaveFailureOf(const vesk::CException& error, const wxString& output);
// The sentence with its "%FILENAME%" and "%ERROR%" filled: the failure's file, the slave's own report.
wxString slaveFailureText(wxString sentence, const SSlaveFailure& failure, const vesk::CException& error);

}  // namespace med
