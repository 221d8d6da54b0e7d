/*
 * Turns each concrete kind of movie into infiles and render requests, and stores and loads what
 * the kind adds to CMovie. An editable movie parses its infile from saved text, a movie file
 * builds one from its path and durations, and a theme strings together theme segments that refer
 * to its own movies. Every getRenderParameters follows the same order: fillRenderLocations resets
 * the block, the pass infile is written as text into m_renderText, and the block then points at
 * that member. CThemeFormat at the end keeps a graphic document's content box in step with its
 * aspect ratio and counts the movies the document has room for.
 */
#include "authed/data/MovieKinds.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <set>
#include <tinyxml.h>

#include "authed/data/ValueSets.h"
#include "graphics/GraphicElement.h"
#include "graphics/Xml.h"
#include "moviedisc/infilexml/DiscMenuError.h"
#include "moviedisc/infilexml/Filters.h"
#include "moviedisc/infilexml/Node.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "wxutil/EditorTexts.h"
#include "wxutil/Utils.h"

namespace authed::data {

namespace xml = graphics::xml;
namespace ix = moviedisc::infilexml;

namespace {

vesk::String toVesk(const wxString& text) { return med::fromWx(text); }

// The item may be null: the audio tracks below are made without one and get it once their content
// or length is settled.
vesk::P<ix::CTrack> makeTrack(int32_t index, double start, double duration, const vesk::P<ix::CTrackItem>& item) {
    vesk::P<ix::CTrack> track = vesk::create<ix::CTrack>();
    track->setIndex(index);
    track->setStart(start);
    track->setDuration(duration);
    track->setItem(item);
    return track;
}

vesk::String fileUri(const wxFileName& file) { return toVesk(wxutil::pathToURI(file.GetFullPath())); }

void writeFileName(wxXmlNode* node, const wxFileName& name) {
    wxXmlNode* child = xml::appendElement(node, "filename");
    xml::writeString(child, "path", name.GetPath());
    xml::writeString(child, "name", name.GetFullName());
}

void readFileName(wxXmlNode* node, wxFileName& name) {
    wxXmlNode* child = xml::findChild(node, "filename");
    // Without the element the name stays as it was; with it, both parts are replaced together.
    if (!child) return;
    wxString path, file;
    xml::readString(child, "path", &path);
    xml::readString(child, "name", &file);
    name = wxFileName(path, file);
}

// The text of the pass infile without its audio list, as the engine reads it.
std::string videoTextOf(const vesk::P<ix::CInfile>& infile) {
    // A missing infile becomes empty text, so the render block still gets a valid pointer.
    if (!infile) return std::string();
    return infile->getVideoText().toStdString();
}

}  // namespace

vesk::P<CMovie> createMovie(int code) {
    switch (code) {
        case 0: return vesk::create<CMovieFile>();
        case 1: return vesk::create<CSlideshow>();
        case 2: return vesk::create<CEditedMovie>();
        case 3: return vesk::create<CMovieTheme>();
        // An unknown code gives null, so callers must be ready for it.
        default: return nullptr;
    }
}

// ---- editable movies

void CEditable::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CMovie::writeXml(node, store);
    // The two texts exist only as blocks in the store, so without one just the common CMovie
    // fields are written.
    if (!store) return;
    for (auto [name, text] : {std::pair<const char*, const wxString*>{"editor.xml", &m_editorText},
                              std::pair<const char*, const wxString*>{"moviedisc.xml", &m_moviediscText}}) {
        // Empty texts leave no block behind. On reading, an absent block keeps the present text,
        // so an empty text does not overwrite one already held by the object being loaded.
        if (text->empty()) continue;
        const wxScopedCharBuffer bytes = text->utf8_str();
        wxMemoryBuffer block;
        // Stores the UTF-8 bytes without a terminating zero; readXml therefore passes the block's
        // length along when it converts them back.
        block.AppendData(bytes.data(), bytes.length());
        store->storeMemory(node, name, block);
    }
}

void CEditable::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CMovie::readXml(node, store);
    if (!store) return;
    for (auto [name, text] : {std::pair<const char*, wxString*>{"editor.xml", &m_editorText},
                              std::pair<const char*, wxString*>{"moviedisc.xml", &m_moviediscText}}) {
        // loadMemory hands over a raw pointer, which the unique_ptr frees at the end of each
        // round.
        std::unique_ptr<wxMemoryBuffer> block(store->loadMemory(node, name));
        if (block) *text = wxString::FromUTF8(static_cast<const char*>(block->GetData()), block->GetDataLen());
    }
}

void CEditable::assignFrom(CEncodable* other) {
    CMovie::assignFrom(other);
    // Another kind of movie passes on only the common fields and leaves both texts here untouched.
    // m_renderText is not copied, as getRenderParameters builds it anew.
    if (CEditable* editable = vesk::dynamicCast<CEditable>(static_cast<vesk::IBase*>(other))) {
        m_moviediscText = editable->m_moviediscText;
        m_editorText = editable->m_editorText;
    }
}

// Wraps the infile in a root element because createPassInfile looks for "infile" as a child of the
// root. Both texts become the same, so an earlier editor text is replaced.
void CEditable::writeInfileNode(ix::CInfile* infile) {
    const wxString text = med::toWx(ix::toXmlText(infile, vesk::String("infile")));
    m_moviediscText = "<moviedisc-xml>\n" + text + "\n</moviedisc-xml>\n";
    m_editorText = m_moviediscText;
}

// The time is ignored, as the saved text describes the full movie. Text that cannot be parsed, a
// missing "infile" and an infile that cannot be read all give null; CMovie::createInfile raises an
// error on that, while getRenderParameters goes on with empty text.
vesk::P<ix::CInfile> CEditable::createPassInfile(double) {
    TiXmlDocument document;
    try {
        ix::xml::parseText(m_moviediscText.utf8_string(), document);
    } catch (const vesk::CException&) {
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement();
    const TiXmlElement* element = root ? root->FirstChildElement("infile") : nullptr;
    if (!element) return nullptr;
    vesk::P<ix::CInfile> infile = vesk::create<ix::CInfile>();
    try {
        infile->readXml(element);
    } catch (const vesk::CException&) {
        return nullptr;
    }
    return infile;
}

void CEditable::getRenderParameters(RenderParameters& block, double time, int width, int) {
    // Must come first, since it clears the fields set below.
    fillRenderLocations(block);
    block.fpsNum = 25;
    block.fpsDen = 1;
    block.width = width;
    // The requested height is not used: it follows from the width and the aspect ratio, and the
    // fraction is cut off.
    block.height = int32_t(heightFactor(m_aspectRatio) * width);
    // Kept in a member because block.infile is only a pointer into it. A second call on the same
    // movie replaces the text and ends the validity of the earlier block.
    m_renderText = videoTextOf(createPassInfile(time));
    block.infile = m_renderText.c_str();
    block.baseUri = "C:\\";
}

// ---- movie files

void CMovieFile::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CMovie::writeXml(node, store);
    writeFileName(node, m_fileName);
}

void CMovieFile::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CMovie::readXml(node, store);
    readFileName(node, m_fileName);
}

void CMovieFile::assignFrom(CEncodable* other) {
    CMovie::assignFrom(other);
    // The file name is taken over only from another movie file; any other kind of movie leaves it
    // alone.
    if (CMovieFile* file = vesk::dynamicCast<CMovieFile>(static_cast<vesk::IBase*>(other))) m_fileName = file->m_fileName;
}

// One pass is the file from start to end: the clip is track 0 of the video list, and an optional
// subtitle filter and merge filter follow as tracks 1 and 2 over the same time.
vesk::P<ix::CInfile> CMovieFile::createPassInfile(double) {
    const double d = m_duration;
    const vesk::String uri = fileUri(m_fileName);
    vesk::P<ix::CInfile> infile = vesk::create<ix::CInfile>();
    vesk::P<ix::CVideoTracklist> video = infile->getVideoTracklist();
    vesk::P<ix::CAudioTracklist> audio = infile->getAudioTracklist();
    video->setListId(vesk::String("movie0"));
    video->setDuration(d);
    audio->setListId(vesk::String("audio0"));
    audio->setDuration(d);
    audio->setNormalize(m_normalizeAudio);

    vesk::P<ix::CVideo> clip = vesk::create<ix::CVideo>(0.0, d, uri);
    // Pixels of 4:3 widen a 4:3 picture to 16:9, since 4/3 * 4/3 = 16/9: 640 by 480 is then shown
    // about 853 wide.
    if (m_treat169) {
        clip->setForcedPixelAspectNum(4);
        clip->setForcedPixelAspectDen(3);
    }
    video->addTrack(makeTrack(0, 0, d, clip));
    // Its item is chosen at the end: sound from the same file if m_audioDuration is above 0, else
    // silence as long as the video. The starting value of -1 thus counts as no sound.
    vesk::P<ix::CTrack> audioTrack = makeTrack(0, 0, d, nullptr);
    audio->addTrack(audioTrack);
    if (!m_subtitleFile.empty()) {
        vesk::P<ix::CFilter> subtitles =
            vesk::create<ix::CFilter>(d, vesk::String("subtitlefilefilter/filter_subtitlefilefilter.filter"));
        subtitles->addStringParameter(vesk::String("uri"), toVesk(m_subtitleFile));
        video->addTrack(makeTrack(1, 0, d, subtitles));
        video->addTrack(makeTrack(2, 0, d, vesk::create<ix::CMergeFilter>(d)));
    }
    if (m_audioDuration > 0)
        audioTrack->setItem(vesk::create<ix::CAudio>(0.0, m_audioDuration, uri));
    else
        audioTrack->setItem(vesk::create<ix::CSilentAudio>(d));
    return infile;
}

void CMovieFile::getRenderParameters(RenderParameters& block, double time, int width, int) {
    // Clears the block before the sizes are set. With a known picture size the height keeps the
    // file's proportions: 720 by 576 is a ratio of 1.25, so a width of 320 gives a height of 256.
    fillRenderLocations(block);
    // A file whose picture size is not known yet takes the height of its aspect ratio.
    if (m_width > 0 && m_height > 0)
        block.height = int32_t(width / (double(m_width) / double(m_height)));
    else
        block.height = int32_t(width * heightFactor(m_aspectRatio));
    block.width = width;
    m_renderText = videoTextOf(createPassInfile(time));
    block.infile = m_renderText.c_str();
    block.baseUri = "C:\\";
    block.fpsNum = 25;
    block.fpsDen = 1;
}

// ---- theme movies

CMovieTheme::CMovieTheme() { m_title = med::localizeWx("authed.CMovieTheme.Theme", "Animated Theme"); }

void CMovieTheme::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CMovie::writeXml(node, store);
    xml::writeString(node, "src", m_src);
    wxXmlNode* movies = xml::appendElement(node, "movies");
    for (const vesk::P<CMovie>& movie : m_movies) {
        wxXmlNode* child = xml::appendElement(movies, "movie");
        // Each movie goes through the store as a reusable resource under its type name, which
        // readXml needs to create the right class. Without a store the "movie" elements stay
        // empty.
        if (store) store->storeReusable(child, movieTypeName(movie->getType()), movie.get());
    }
}

void CMovieTheme::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CMovie::readXml(node, store);
    xml::readString(node, "src", &m_src);
    // Cleared before the early return below, so loading without a store or without a "movies"
    // element leaves the theme with no movies.
    m_movies.clear();
    wxXmlNode* movies = xml::findChild(node, "movies");
    if (!movies || !store) return;
    for (wxXmlNode* child = movies->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "movie") continue;
        const wxString type = store->getType(child);
        vesk::P<CMovie> prototype = createMovie(parseMovieType(type));
        // The prototype only tells the store what to read into; the list takes the object the
        // store returns, and skips it if that is no CMovie.
        vesk::P<graphics::IReusableResource> read = store->getReusable(child, type, prototype);
        if (CMovie* movie = vesk::dynamicCast<CMovie>(read.get())) m_movies.push_back(vesk::P<CMovie>::share(movie));
    }
}

void CMovieTheme::assignFrom(CEncodable* other) {
    CMovie::assignFrom(other);
    if (CMovieTheme* theme = vesk::dynamicCast<CMovieTheme>(static_cast<vesk::IBase*>(other))) {
        if (theme == this) return;
        // Copies the pointers and not the movies: both themes then refer to the same objects, and
        // a change to one of those movies shows in both.
        m_movies = theme->m_movies;
        m_src = theme->m_src;
    }
}

// For a theme the pass is already the full length, because createInfile is overridden below and
// does its own repeating; the pass-by-pass loop of CMovie is not used.
vesk::P<ix::CInfile> CMovieTheme::createPassInfile(double time) { return createInfile(time, m_duration); }

// Fills about d seconds from start on with equal theme segments. With a theme length of 20 and d
// of 50, three segments give a total of 60; with d of 44, the loop stops after two, at 40, because
// the missing 4 seconds are within the tolerance of 5.
vesk::P<ix::CInfile> CMovieTheme::createInfile(double start, double d) {
    vesk::P<ix::CInfile> infile = vesk::create<ix::CInfile>();
    vesk::P<ix::CVideoTracklist> video = infile->getVideoTracklist();
    vesk::P<ix::CAudioTracklist> audio = infile->getAudioTracklist();
    video->setListId(vesk::String("movie0"));
    audio->setListId(vesk::String("audio0"));
    vesk::P<ix::CTrack> audioTrack = makeTrack(0, start, d, nullptr);
    audio->addTrack(audioTrack);

    // Asked once before the loop, since every call looks for the theme file and loads it.
    const double length = getMinDuration();
    double segment = std::min(length, d);
    // A theme length below 5, including the -1 of an unknown one, is replaced by d, so a single
    // segment covers everything.
    if (segment < 5) segment = d;
    double t = start;
    double total = 0;
    int32_t index = 1;
    if (d > 5 && segment > 0) {
        do {
            vesk::P<ix::CTheme> theme = vesk::create<ix::CTheme>(segment, toVesk(m_src));
            for (const vesk::P<CMovie>& movie : m_movies) {
                vesk::P<ix::CMovie> item = vesk::create<ix::CMovie>();
                // Movie files are named directly by their URI. Any other kind has no single file
                // to point at, so its pass infile is embedded and referred to by id.
                if (CMovieFile* file = vesk::dynamicCast<CMovieFile>(movie)) {
                    item->setSource(fileUri(file->getFileName()));
                } else {
                    const vesk::String id = toVesk(movie->getName());
                    // Later segments show the same movies again, so an infile already embedded
                    // under this id is reused and not built a second time.
                    if (!infile->findEmbeddedInfile(id)) {
                        vesk::P<ix::CInfile> embedded = movie->createPassInfile(0);
                        if (embedded) {
                            embedded->setSourceMovie(movie);
                            embedded->setId(id);
                            infile->addEmbeddedInfile(embedded);
                        }
                    }
                    item->setInfileId(id);
                }
                theme->addMovie(item);
            }
            video->addTrack(makeTrack(index, t, segment, theme));
            index += 1;
            t += segment;
            total += segment;
        } while (d > total + 5);
    }
    // The lists get the length really laid out, which can differ from d, and the silence can be
    // made only now that total is final.
    video->setDuration(total);
    audio->setDuration(total);
    audioTrack->setItem(vesk::create<ix::CSilentAudio>(total));
    return infile;
}

double CMovieTheme::getMinDuration() {
    // The theme's own file decides: a positive "length" in its root element wins, and
    // m_minDuration serves when no file is found, it cannot be loaded or the value is missing or
    // not positive.
    vesk::P<CPathManager> paths = getPathManager();
    wxFileName file(m_src);
    wxString found;
    // Relative names resolve only against the set folders, never the working directory.
    for (const wxFileName& folder : {paths->getPath(), paths->getPath6()}) {
        wxFileName candidate(file);
        if (candidate.IsRelative()) {
            // An unset folder is skipped, because a relative name cannot be resolved against it.
            if (folder.GetFullPath().empty()) continue;
            candidate.MakeAbsolute(folder.GetFullPath());
        }
        if (candidate.FileExists()) {
            // The first hit ends the search, so a theme in the program folder hides a downloaded
            // one of the same name, even if it holds no usable length.
            found = candidate.GetFullPath();
            break;
        }
    }
    if (!found.empty()) {
        // Keeps wxWidgets from logging while it is in scope, so a damaged theme file leads quietly
        // to the stored minimum.
        wxLogNull quiet;
        wxXmlDocument document;
        if (document.Load(found, "UTF-8") && document.GetRoot()) {
            double length = 0;
            if (xml::readDouble(document.GetRoot(), "length", &length) && length > 0) return length;
        }
    }
    return m_minDuration;
}

void CMovieTheme::getRenderParameters(RenderParameters& block, double time, int width, int) {
    // Resets the block, so it has to precede the assignments below; the height argument is again
    // ignored in favour of width and aspect ratio.
    fillRenderLocations(block);
    block.height = int32_t(width * heightFactor(m_aspectRatio));
    block.width = width;
    m_renderText = videoTextOf(createPassInfile(time));
    block.infile = m_renderText.c_str();
    block.baseUri = "C:\\";
    block.fpsNum = 25;
    block.fpsDen = 1;
}

// ---- theme formats

CThemeFormat::CThemeFormat(int aspectRatio, int usage)
    : m_aspectRatio(aspectRatio), m_document(vesk::create<graphics::CGraphicDocument>()), m_usage(usage) {
    setContentBox();
}

void CThemeFormat::setContentBox() {
    // The box is always 160 units wide and only its height depends on the aspect ratio, so it must
    // be set again whenever m_aspectRatio changes.
    m_document->setContentBox(graphics::CRectD(0, 0, 160, 160 * heightFactor(m_aspectRatio)));
}

void CThemeFormat::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    wxString text;
    if (xml::readString(node, "aspect-ratio", &text) && !text.empty()) m_aspectRatio = parseAspectRatio(text);
    // A missing palette element removes the old palette, unlike a missing aspect ratio or usage,
    // which keep their present values.
    m_palette = nullptr;
    if (wxXmlNode* palette = xml::findChild(node, "palette")) {
        m_palette = vesk::create<CDVDPalette>();
        m_palette->readXml(palette);
    }
    // The variable is shared with the aspect ratio above and emptied so that its text cannot be
    // taken for a usage.
    text.clear();
    if (xml::readString(node, "usage", &text) && !text.empty()) m_usage = parseUsage(text);
    if (wxXmlNode* document = xml::findChild(node, "graphic-document")) m_document->readXml(document, store);
    // Comes after the document has been read, so the box matches the ratio just loaded whatever
    // the document brought with it.
    setContentBox();
}

int CThemeFormat::countMovieSlots() const {
    // Slots are counted by content index: a title and an image with the same index belong to one
    // movie. Images with index 0 and 1 and a title with index 0 make two slots, not three.
    std::set<int> seen;
    for (int i = 0; i < m_document->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = m_document->getElement(i);
        const wxString& id = element->getContentId();
        if (id == "$title.movie" || id == "$image.movie") seen.insert(element->getContentIndex());
    }
    return int(seen.size());
}

}  // namespace authed::data
