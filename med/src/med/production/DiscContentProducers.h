// The disc menu description a production starts from: the project's movie as the disc's one infile,
// played at once or behind a main menu laid out by the program's simple menu theme.
#pragma once

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "brm/discmenuxml/DiscMenu.h"
#include "vesk/Object.h"

namespace authed::data {
class CTheme;
class CProject;
}

namespace med {

class CMenuContentProducerBase : public vesk::CObject {
public:
    // The texts are the editor's video and audio track lists of the project.
    CMenuContentProducerBase(bool pal, bool bluray, bool bluray720, bool wide, const wxString& videoTracklist,
                             const wxString& audioTracklist);
    // A new document on each call; the track lists' parse errors propagate.
    virtual vesk::P<brm::discmenuxml::CContent> produce() = 0;
    // The movie's chapters: where its slides begin, in seconds. The movie's start is always one; marks
    // at or before 0.1 s are that one.
    void setChapters(const std::vector<double>& starts);

protected:
    // The slideshow's movie description; the list names only when asked.
    vesk::P<moviedisc::infilexml::CInfile> makeMovie(bool named) const;

    bool m_pal, m_bluray, m_bluray720, m_wide;
    wxString m_videoTracklist, m_audioTracklist;
    std::vector<double> m_chapters;
};

class CNoMenuContentProducer : public CMenuContentProducerBase {
public:
    using CMenuContentProducerBase::CMenuContentProducerBase;
    vesk::P<brm::discmenuxml::CContent> produce() override;
};

class CMenuContentProducer : public CMenuContentProducerBase {
public:
    // Loads the application's simple menu theme; raises when it cannot be read.
    CMenuContentProducer(bool pal, bool bluray, bool bluray720, bool wide, const wxString& videoTracklist,
                         const wxString& audioTracklist, const wxFileName& workFolder, const wxString& discTitle);
    // For a theme file of the caller's.
    CMenuContentProducer(bool pal, bool bluray, bool bluray720, bool wide, const wxString& videoTracklist,
                         const wxString& audioTracklist, const wxFileName& workFolder, const wxString& discTitle,
                         const wxFileName& themeFile);
    ~CMenuContentProducer() override;
    vesk::P<brm::discmenuxml::CContent> produce() override;
    // The disc project the last produce rendered.
    vesk::P<authed::data::CProject> getProject() const { return m_project; }

private:
    void loadTheme(const wxFileName& themeFile);

    vesk::P<authed::data::CTheme> m_theme;
    vesk::P<authed::data::CProject> m_project;
    wxFileName m_workFolder;
    wxString m_discTitle;
};

}  // namespace med
