// The copying of media that are no plain files (camera and portable-device addresses) into a local
// folder, as far as adding media uses it. The editor dialogs' own dialog, with its progress, replaces it.
#pragma once

#include <gio/gio.h>

#include <wx/dialog.h>
#include <wx/utils.h>

#include "vesk/Array.h"
#include "vesk/URI.h"

namespace med::standin {

class CLocalFileCopyDialog : public wxDialog {
public:
    explicit CLocalFileCopyDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString()) {}

    // Each address whose scheme is not "file" is copied into the folder and its entry replaced by the
    // copy's address; an address that cannot be copied stays as it was. False when aborted.
    bool copyFiles(const vesk::P<vesk::IURI>& folder, const vesk::P<vesk::IArray>& files) {
        if (!folder || !files) return true;
        wxWindowDisabler others(this);
        const std::string target = folder->toString().toStdString();
        for (int32_t i = 0; i < files->getCount(); ++i) {
            auto* address = dynamic_cast<vesk::IURI*>(files->get(i));
            if (!address || address->isScheme(vesk::String(u"file"))) continue;
            GFile* source = g_file_new_for_uri(address->toString().toStdString().c_str());
            GFile* folderFile = g_file_new_for_uri(target.c_str());
            char* name = g_file_get_basename(source);
            GFile* copy = name ? g_file_get_child(folderFile, name) : nullptr;
            if (copy && g_file_copy(source, copy, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, nullptr)) {
                char* uri = g_file_get_uri(copy);
                files->set(i, vesk::create<vesk::CURI>(vesk::String::fromStdString(uri)).get());
                g_free(uri);
            }
            if (copy) g_object_unref(copy);
            g_free(name);
            g_object_unref(folderFile);
            g_object_unref(source);
        }
        return true;
    }
};

}  // namespace med::standin
