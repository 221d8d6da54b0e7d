// One full paint of the timeline with a wrapped three-hour show into a memory DC, beside Cairo and Pango
// drawing the same item rectangles and slide labels on an image surface of the same size. "ratio" is
// the peer's time over ours: 0.33 or more meets the goal (at most three times the peer's time).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "med/services/SkinManager.h"
#include "med/media/KMFVideoManager.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"
#include "vesk_bench_ratio.h"

namespace {

// 1000 pictures of 9.8 seconds, each with a transition of 1.0, come to 10,800 seconds or three
// hours. At 0.6 pixels a second that is 6480 pixels, more than three widths of the bitmap, so the
// show must wrap.
constexpr int kWidth = 1920, kHeight = 1080, kPictures = 1000;
constexpr double kPicture = 9.8, kTransition = 1.0, kZoom = 0.6;

class CNoPictures : public med::IThumbnailSource {
public:
    // Answers with a blank 4:3 image of the wanted width without touching the disk, since the
    // picture paths in setUp are just names. The lower bound of 1 keeps the size valid: a width of
    // 1 would otherwise give a height of 3 / 4 = 0.
    SPicture loadPicture(const wxFileName&, double, int width, double) override {
        return {wxImage(std::max(1, width), std::max(1, width * 3 / 4)), wxDateTime()};
    }
    vesk::P<med::IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
    double aspectRatio() override { return 4.0 / 3.0; }
};

struct SBench {
    wxFrame* frame = nullptr;
    med::CSlideshowTrackListBox* list = nullptr;
};

SBench& bench() {
    static SBench b;
    return b;
}

// Fills the list in a fixed order: pictures, layout, then the subtitles and music, which are
// placed up to the end time that the layout gives.
void setUp() {
    auto& b = bench();
    b.frame = new wxFrame(nullptr, wxID_ANY, "bench");
    b.frame->SetClientSize(kWidth, kHeight);
    b.list = new med::CSlideshowTrackListBox(b.frame, nullptr, vesk::create<med::CSlideDuration>(),
                                             vesk::create<med::CMusicManager>(), std::make_shared<CNoPictures>());
    b.list->SetSize(0, 0, kWidth, kHeight);
    for (int i = 0; i < kPictures; ++i) {
        auto picture = b.list->addPicture(wxFileName(wxString::Format("/show/%04d.jpg", i)), kPicture, -1, true);
        // GetName leaves out folder and extension, so "/show/0007.jpg" is labelled "0007".
        picture->setLabel(picture->getFileName().GetName());
    }
    // Has to come before getEndTime, because the loops below stop at that time.
    b.list->relayout(nullptr, kPicture, kTransition, false, true, true);
    const double end = b.list->getEndTime();
    // An 8-second subtitle every 20 seconds, as long as it ends before the show does. A show of
    // 10,800 seconds gets 540 of them, the last at 10,780.
    for (double t = 0; t + 8 < end; t += 20) {
        auto subtitle = vesk::create<med::CTrackListBoxSubtitleItem>(
            b.list, b.list->getSubtitleRow().get(), vesk::create<graphics::CGraphicDocument>(), t, t + 8, false);
        b.list->insertSubtitle(subtitle);
    }
    // Pieces of 199 seconds start every 200, which leaves a gap of one second between neighbours.
    // No piece starts within the last 200 seconds.
    for (double t = 0; t + 200 < end; t += 200)
        b.list->addMusic(vesk::create<med::CMusicItem>(wxFileName(wxString::Format("/music/%04d.mp3", int(t))), 0, 1),
                         t, 199);
    // Wrapping, zoom and size come last, once all items are in. The benchmark reads the lines as
    // they are left here and does not compute them again.
    b.list->setWrapMode(true);
    b.list->setZoom(kZoom);
    b.list->handleSize();
}

// The peer's part: every visible item as a framed rectangle, and each slide's number as a Pango label.
void peerPaint(cairo_t* cr, PangoLayout* layout, const std::vector<std::pair<double, double>>& lines) {
    auto& list = *bench().list;
    const int lineHeight = list.lineHeight();
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_paint(cr);
    // Pairs each row with its distance from the top of a line, taken from the list itself so that
    // the peer's rectangles land where the list has its rows. The row pointers are borrowed from
    // the list.
    const std::vector<std::pair<med::IDynamicRowListBoxRow*, int>> rows = {
        {list.getPictureRow().get(), list.rowsHeightAbove(list.rowIndexOf(list.getPictureRow().get()))},
        {list.getSubtitleRow().get(), list.rowsHeightAbove(list.getSubtitleRowIndex())},
        {list.getMusicRow().get(), list.rowsHeightAbove(list.rowIndexOf(list.getMusicRow().get()))}};
    for (size_t l = 0; l < lines.size(); ++l) {
        const double top = double(l) * lineHeight;
        // Lines run from top to bottom, so the first one that starts below the bitmap ends the
        // work.
        if (top > kHeight) break;
        for (auto [row, y] : rows)
            for (int i = 0; i < row->getItemCount(); ++i) {
                auto item = row->getItem(i);
                // Skips items outside this line's time range; one that crosses the break is drawn
                // on both lines. On a line starting at 0, an item from 100 to 109.8 gets x = 5 +
                // 60 = 65 and a width of 5.88 pixels.
                if (item->getTo() < lines[l].first || item->getFrom() > lines[l].second) continue;
                const double x = 5 + kZoom * (item->getFrom() - lines[l].first);
                const double w = kZoom * item->getDuration();
                cairo_rectangle(cr, x + 0.5, top + y + 0.5, w - 1, row->getHeight() - 1);
                cairo_set_source_rgb(cr, 0.3, 0.6, 0.3);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                // Slides sit at the even indexes of the picture row, so index 0 is labelled 1 and
                // index 4 is labelled 3. Odd indexes get a rectangle but no label.
                if (row == list.getPictureRow().get() && i % 2 == 0) {
                    pango_layout_set_text(layout, std::to_string(i / 2 + 1).c_str(), -1);
                    cairo_move_to(cr, x + 2, top + y + 2);
                    pango_cairo_show_layout(cr, layout);
                }
            }
    }
}

// The bitmap, surface, layout and font are made once before the measurement, so both sides are
// timed on drawing alone. The single Pango layout is reused for every label and only its text
// changes.
void BM_TrackListWrappedShow(benchmark::State& state) {
    auto& b = bench();
    const auto lines = b.list->getLines();
    wxBitmap target(kWidth, kHeight, 24);
    wxMemoryDC dc(target);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 8");
    pango_layout_set_font_description(layout, font);
    benchratio::runOurs(
        state, "tracklist", [&] { b.list->paintContent(dc); },
        [&] {
            peerPaint(cr, layout, lines);
            cairo_surface_flush(surface);
        });
    // Reports how many lines the show wrapped into, since the painting work depends on it.
    state.counters["lines"] = double(lines.size());
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    dc.SelectObject(wxNullBitmap);
}
BENCHMARK(BM_TrackListWrappedShow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wx sees just this made-up name; the real arguments go to benchmark::Initialize further down.
    int wxArgc = 1;
    char name[] = "bench_tracklist";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    char pattern[] = "/tmp/bench_tracklist.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder(pattern);
    // The shipped skin beside the program, so that every item draws its own pictures; else a drawn one.
    std::filesystem::path skinFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skins/default";
    // This one picture decides for the whole folder: if it exists the shipped skin is used,
    // otherwise a skin is written into the temporary folder.
    if (!std::filesystem::exists(skinFolder / "timelinerow_background.png")) {
        med::test::writeTrackListSkin(folder);
        skinFolder = folder;
    }
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(skinFolder.string()), wxFileName()));
    med::test::ScopedDpi dpi(96);
    // The list is created only after the skin manager and the dpi are set.
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The frame is queued for deletion here and deleted by the idle pass, which therefore has to
    // run before wxEntryCleanup.
    bench().frame->Destroy();
    wxTheApp->ProcessIdle();
    // Removes the temporary folder and not skinFolder, which may be the shipped skin.
    std::filesystem::remove_all(folder);
    wxEntryCleanup();
    return 0;
}
