/*
 * Shows a video clip on the timeline as a strip of frames with the file's details beside them, and
 * maps item time to source time with the start offset and the cuts taken into account. Both
 * constructors end in construct, which copies the media data and composes the texts. draw builds
 * the strip bitmap when there is none and otherwise reuses it. buildStrip lays out the cells,
 * fills them with thumbnails already at hand and, while m_thumbnailsDirty is set, asks the
 * resolver for the times shown. A new start or new cuts call for a new strip.
 */
#include "med/timeline/TrackListBoxVideoClipItem.h"

#include <algorithm>

#include <tinyxml.h>
#include <wx/dcmemory.h>
#include <wx/tokenzr.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/media/KMFVideoManager.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/TrackListBoxThumbnails.h"
#include "vesk/Exception.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

constexpr int kMaxCells = 20;

vesk::P<IKMFVideo> applicationVideo(const wxFileName& file) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getVideoManager()) return nullptr;
    return app->getVideoManager()->getVideo(file, 0);
}

vesk::P<CMovieDiscHandlerMovieInfo> applicationMediaInfo(const wxFileName& file) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getMovieDiscHandler()) return nullptr;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    return app->getMovieDiscHandler()->readMediaInfoEx(uri.utf8_str().data(), 0, 0, 0, 1, nullptr);
}

}  // namespace

// Repeats a square frame with its text as often as the pair fits, up to kMaxCells times. Width
// 1000, height 60 and text 150 give cell 50, pitch 208, count 990 / 208 = 4 and step 250, so
// frames stand at 10, 260, 510 and 760. The step is never below the pitch, which keeps a text from
// running into the next frame. At width 200 the count is 0, and the narrow form places a single
// frame.
CTrackListBoxVideoClipItem::SStripLayout CTrackListBoxVideoClipItem::layoutStrip(int width, int height, int textWidth) {
    SStripLayout layout;
    layout.cell = height - 10;
    const int pitch = std::max(200, layout.cell + textWidth + 8);
    const int count = std::min(kMaxCells, (width - 10) / pitch);
    if (count < 1) {
        layout.narrow = true;
        layout.cellX.push_back(10);
        layout.textX = layout.cell + 14;
        return layout;
    }
    const int step = width / count;
    for (int k = 0; k < count; ++k) layout.cellX.push_back(10 + k * step);
    layout.textX = 10 + layout.cell + 4;
    return layout;
}

CTrackListBoxVideoClipItem::CTrackListBoxVideoClipItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                                       const wxFileName& file, double from, double to)
    : CTrackListBoxVideoItem(trackList, row, file, from, to), m_video(applicationVideo(file)) {
    construct(applicationMediaInfo(file));
}

CTrackListBoxVideoClipItem::CTrackListBoxVideoClipItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                                       const wxFileName& file, double from, double to,
                                                       vesk::P<IKMFVideo> video,
                                                       vesk::P<CMovieDiscHandlerMovieInfo> info)
    : CTrackListBoxVideoItem(trackList, row, file, from, to), m_video(std::move(video)) {
    construct(std::move(info));
}

void CTrackListBoxVideoClipItem::construct(vesk::P<CMovieDiscHandlerMovieInfo> info) {
    // Like every slide, a clip is made shorter or longer by its right edge.
    setResizable(true);
    setResizeEdges(2);
    wxString aspect;
    wxString videoDecoder, audioDecoder;
    // Without media info the source fields keep the values they had, and the aspect reads as
    // unknown.
    if (info) {
        m_sourceDuration = info->getDuration();
        m_frameRate = info->getFrameRate();
        m_frameSize = info->getSize();
        aspect = info->getAspectText();
        videoDecoder = info->getVideoDecoder();
        audioDecoder = info->getAudioDecoder();
    }
    if (aspect.empty()) aspect = localizeWx("med.CTrackListBoxVideoClipItem.unknown", "unknown");
    const auto fill = [&](wxString text) {
        text.Replace("%FILENAME%", shownFileName(getFileName().GetFullName()));
        text.Replace("%WIDTH%", wxString::Format("%d", m_frameSize.x));
        text.Replace("%HEIGHT%", wxString::Format("%d", m_frameSize.y));
        text.Replace("%ASPECT%", aspect);
        return text;
    };
    m_infoText = fill(localizeWx("med.CTrackListBoxVideoClipItem.infotext",
                                 "Filename: %FILENAME%\nVideosize: %WIDTH%x%HEIGHT%\nAspectratio: %ASPECT%"));
    m_infoTextShort = fill(localizeWx("med.CTrackListBoxVideoClipItem.infotextshort", "%FILENAME%\n%WIDTH%x%HEIGHT%\n%ASPECT%"));
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
        app->log(wxString::Format("Videofile opened: %s\nDecoders used (Video/Audio): %s/%s\nInfos (Width/Height/Aspect): %d/%d/%s",
                                  getFileName().GetFullName(), videoDecoder, audioDecoder, m_frameSize.x,
                                  m_frameSize.y, aspect));
    setLabel(m_infoText);
}

CTrackListBoxVideoClipItem::~CTrackListBoxVideoClipItem() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (m_video && app && app->getVideoManager()) app->getVideoManager()->removeVideo(m_video.get());
    // request hands the resolver a plain pointer to this item, so the item has to be withdrawn
    // before the object goes.
    if (getResolver()) getResolver()->remove(this);
}

void CTrackListBoxVideoClipItem::setStart(double start) {
    m_start = start;
    // The start decides which source frames the cells show and where the cut marks fall, so a
    // strip built before no longer fits.
    clearCachedBitmap();
}

void CTrackListBoxVideoClipItem::setCuts(const Cuts& cuts) {
    m_cuts = cuts;
    clearCachedBitmap();
}

void CTrackListBoxVideoClipItem::clearThumbnails() {
    CTrackListBoxVideoItem::clearThumbnails();
    m_thumbnailsDirty = true;
}

double CTrackListBoxVideoClipItem::sourceTimeOf(double itemTime) const {
    return positionWithCuts(itemTime, m_start, m_cuts);
}

// Seconds of source left to play from m_start on, with the cuts taken out. A cut is first clamped
// to that stretch: duration 100, start 10 and cuts 5-20 and 90-120 leave 90 - 10 - 10 = 70. The
// cuts are subtracted one by one, so the result holds for cuts that do not overlap. A duration of
// zero or less gives 0.
double CTrackListBoxVideoClipItem::playableLength() const {
    if (!(m_sourceDuration > 0)) return 0;
    double length = m_sourceDuration - m_start;
    for (const auto& [from, to] : m_cuts) length -= std::max(0.0, std::min(to, m_sourceDuration) - std::max(from, m_start));
    return std::max(0.0, length);
}

// Places the cuts in item time, where earlier cuts take up no room. With start 10 and cuts 20-25
// and 40-50 the marks are 10 and 40 - 10 - 5 = 25. offset sums the cuts passed so far, so the
// result relies on m_cuts being in ascending order.
std::vector<double> CTrackListBoxVideoClipItem::cutMarkTimes() const {
    std::vector<double> marks;
    double offset = 0;
    for (const auto& [from, to] : m_cuts) {
        marks.push_back(from - m_start - offset);
        offset += to - from;
    }
    return marks;
}

void CTrackListBoxVideoClipItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    CTrackListBoxVideoItem::drawSelection(dc, context);
    drawResizeHandles(dc, integerRect(context), 10, context);
}

void CTrackListBoxVideoClipItem::writeXml(TiXmlElement& element) {
    CTrackListBoxVideoItem::writeXml(element);
    element.SetAttribute("type", "CTrackListBoxVideoClipItem");
}

bool CTrackListBoxVideoClipItem::hitTest(int x, int y, const SRowDrawContext& context) {
    if (!isSelectable()) return false;
    const double from = getFrom(), to = getTo(), vf = context.visibleFrom, vt = context.visibleTo;
    // The item's start is in view, its end is in view, or it spans the whole view; the last case
    // catches an item from 5 to 30 in a view from 10 to 20.
    if (!((vf <= from && from <= vt) || (vf <= to && to <= vt) || (from <= vf && to >= vt))) return false;
    const wxRect r = integerRect(context);
    return x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height;
}

void CTrackListBoxVideoClipItem::draw(wxDC& dc, const SRowDrawContext& context) {
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxVideoClipItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    if (!rectanglesTouch(rect, context.clipRect)) return;
    if (!m_stripBitmap) buildStrip(rect, context);
    if (m_stripBitmap) dc.DrawBitmap(*m_stripBitmap, rect.x, rect.y, false);
}

void CTrackListBoxVideoClipItem::buildStrip(const wxRect& rect, const SRowDrawContext& context) {
    // A bitmap needs at least one pixel each way, and a short item can shrink to zero width when
    // zoomed out.
    const int width = std::max(1, rect.width), height = std::max(1, rect.height);
    auto strip = std::make_unique<wxBitmap>(width, height, 32);
    wxMemoryDC dc(*strip);
    if (isUnreadable()) {
        // An error item: red, the reason and the file's name, no frames asked for.
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(0, 0, width, height);
        dc.SetFont(vesk::getGlobal<CSkinManager>()->getFont(0));
        dc.SetTextForeground(*wxWHITE);
        wxString text = localizeWx("med.CTrackListBoxVideoClipItem.unreadable", "Missing or unreadable:\n%FILENAME%");
        text.Replace("%FILENAME%", shownFileName(getFileName().GetFullName()));
        setLabel(text);
        int textW = 0, textH = 0;
        dc.GetMultiLineTextExtent(text, &textW, &textH);
        dc.DrawLabel(text, wxRect(10, (height - textH) / 2, std::max(1, width - 20), textH), wxALIGN_LEFT);
        // A bitmap still selected into a memory DC must not be drawn elsewhere, so it is released
        // before the strip is kept.
        dc.SelectObject(wxNullBitmap);
        m_stripBitmap = std::move(strip);
        m_thumbnailsDirty = false;
        return;
    }
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(80, 80, 80), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
    dc.SetFont(vesk::getGlobal<CSkinManager>()->getFont(0));
    dc.SetTextForeground(*wxWHITE);
    int textW = 0, textH = 0, lineH = 0;
    dc.GetMultiLineTextExtent(m_infoText, &textW, &textH, &lineH);
    const SStripLayout layout = layoutStrip(width, height, textW);
    const int cell = layout.cell;
    std::vector<double> wanted;
    const auto drawCell = [&](int x, double sourceTime) {
        // At a strip height of 10 or less no frame fits, and none is requested.
        if (cell <= 0) return;
        wxBitmap cellBitmap(cell, cell);
        {
            // The inner block ends cdc's life, and with it its hold on cellBitmap, before that
            // bitmap is drawn to dc.
            wxMemoryDC cdc(cellBitmap);
            // A thumbnail larger than the cell is centred and cropped: one 80 pixels wide in a
            // cell of 50 starts at -15.
            if (wxBitmap* thumbnail = findThumbnail(sourceTime))
                cdc.DrawBitmap(*thumbnail, (cell - thumbnail->GetWidth()) / 2, (cell - thumbnail->GetHeight()) / 2, false);
            cdc.SetPen(*wxBLACK_PEN);
            cdc.DrawLine(0, 0, cell - 1, 0);
            cdc.DrawLine(cell - 1, 0, cell - 1, cell - 1);
            cdc.DrawLine(cell - 1, cell - 1, 0, cell - 1);
            cdc.DrawLine(0, cell - 1, 0, 0);
        }
        dc.DrawBitmap(cellBitmap, x, 5, false);
        // Listed whether or not a thumbnail was found, so the request below covers the whole
        // strip.
        wanted.push_back(sourceTime);
    };
    const auto drawLines = [&](const wxString& text, int x) {
        int y = (rect.height - textH) / 2;
        // Empty lines come back as tokens too, so a blank line in the text still moves y down.
        wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            dc.DrawText(lines.GetNextToken(), x, y);
            y += lineH;
        }
    };
    if (layout.narrow) {
        drawCell(10, m_start);
        drawLines(m_infoTextShort, layout.textX);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(width - 1, 0, width - 1, height - 1);
    } else {
        graphics::CMatrixD inverse;
        const bool invertible = graphics::CMatrixD::invert(context.matrix, inverse);
        for (int x : layout.cellX) {
            // The cell's centre in window pixels, mapped back through the matrix, decides which
            // frame is shown; a matrix without an inverse gives 0.
            const graphics::CPointD pixel(rect.x + x + cell / 2, rect.y);
            const double t = invertible ? graphics::CMatrixD::transformPoint(inverse, pixel).x : 0;
            drawCell(x, sourceTimeOf(t));
            drawLines(m_infoText, x + cell + 4);
        }
    }
    const double scale = context.matrix.m[0][0];
    for (double p : cutMarkTimes()) {
        // The strip begins at the item's left edge, so item time times pixels per second is
        // enough: 25 seconds at a scale of 4 fall on x 100.
        const int x = int(p * scale);
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_DOT));
        dc.DrawLine(x, 0, x, height);
    }
    dc.SelectObject(wxNullBitmap);
    m_stripBitmap = std::move(strip);
    // Later rebuilds send no request until the flag is set again, as clearThumbnails does. It is
    // cleared even when there is no resolver.
    if (m_thumbnailsDirty) {
        if (getResolver()) getResolver()->request(this, wanted);
        m_thumbnailsDirty = false;
    }
}

}  // namespace med
