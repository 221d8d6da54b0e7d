// The music adding thread's work on the chosen files, as far as the music manager runs it, until the
// shared worker lands: a local copy where needed, a music item per file, failures by name.
#pragma once

#include <vector>

#include <wx/filename.h>

#include "med/DivadAvidavApp.h"
#include "med/Helpers.h"
#include "med/MoviediscStatusFrame.h"
#include "med/ProjectParts.h"
#include "vesk/Array.h"
#include "vesk/URI.h"

namespace med::standin {

inline void addMusicFilesWork(CMoviediscStatusFrame* status, vesk::IArray* uris,
                              std::vector<vesk::P<CMusicItem>>& items, std::vector<wxFileName>& failed) {
    const int count = uris ? uris->getCount() : 0;
    vesk::P<vesk::IURI> folder;
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
        folder = vesk::uriFromPath(fromWx(app->getTempDir().GetPath()));
    for (int i = 0; i < count; ++i) {
        if (status->isAborted()) return;
        status->setProgress(i + 1, count);
        auto* source = dynamic_cast<vesk::IURI*>(uris->get(i));
        if (!source) continue;
        vesk::P<vesk::IURI> local = copyToLocalFile(folder.get(), source, status->getCopyListener());
        if (!local) return;
        try {
            const wxString path = toWx(vesk::pathFromURI(local.get(), true));
            auto item = vesk::create<CMusicItem>(wxFileName(path), 0.0, 1.0);
            if (status->isAborted()) return;
            if (item->getDuration() > 0)
                items.push_back(item);
            else
                failed.push_back(wxFileName(path));
        } catch (...) {
            // A file that throws is skipped without a record.
        }
    }
}

}  // namespace med::standin
