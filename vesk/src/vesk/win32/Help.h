// Help files: compiled HTML help ("DivadAvidav-<language>.chm"), unpacked with chmlib into a private
// folder and shown by wx's HTML help viewer with the file's own contents and index.
#pragma once

#include <string>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class IHelp : public virtual IBase {
public:
    // A topic such as "editor.settings#crop"; null opens the start page. Shows nothing when the help
    // cannot be read. Call it on the GUI thread.
    virtual void showTopic(const String& topic) = 0;
};

class IHelpManager : public virtual IBase {
public:
    // Null unless the URI's extension is ".chm" in any letter case.
    virtual P<IHelp> getHelp(const IURI& uri) = 0;
};

void createHelpManager(P<IHelpManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IHelpManager)

namespace vesk::win32 {

class CHelpManager : public CObject, public virtual IHelpManager {
public:
    P<IHelp> getHelp(const IURI& uri) override;
};

class CChmHelp : public CObject, public virtual IHelp {
public:
    explicit CChmHelp(const IURI& uri) : m_uri(uri.clone()) {}
    void showTopic(const String& topic) override;

    // The page file name "editor_settings.htm#crop" a topic opens ("" for the start page).
    static std::string topicPage(const String& topic);
    // What the viewer of this file shows now, as file name and anchor; empty when nothing is shown.
    std::string getOpenedPage() const;
    std::string getOpenedAnchor() const;

private:
    P<IURI> m_uri;
};

// Unpacks a help file into folder (which must exist and be empty). Member names are checked first: no
// absolute or climbing names, no zero bytes, sizes capped. False, with nothing left behind, for a
// damaged or unsafe file.
bool unpackChm(const std::string& file, const std::string& folder);

}  // namespace vesk::win32
