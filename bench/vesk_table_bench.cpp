// Filling a table view of 10,000 rows with one fit-the-contents column, row by row as an owner announces
// them, beside filling a virtual wxListCtrl and sizing its column once with wxLIST_AUTOSIZE.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include "vesk/gui/TableView.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/win32/WrappedWindow.h"
#include "vesk_bench_ratio.h"

using namespace vesk;
using namespace vesk::gui;

namespace {
// Compares the time to fill a one-column table of 10,000 rows in vesk with that of two wxListCtrl
// variants, one virtual and one holding its items. Each round builds a control inside a shared
// frame, gives it the texts from textOf, has the column sized and drops the control again. CTable,
// CColumn and CRow play the owner that the vesk core table questions about its contents. main must
// start wxWidgets and set the two globals before any benchmark runs, because the fill functions
// use them as parents.
constexpr int kRows = 10000;

// Every seventh row is longer: 7 gives "clip 7 with a longer name", 8 just "clip 8". The longest
// text is that of row 9996, close to the end.
std::string textOf(int i) { return "clip " + std::to_string(i) + (i % 7 == 0 ? " with a longer name" : ""); }

class CColumn : public CObject, public virtual ITableColumn {
public:
    String getTitle() override { return u"Name"; }
    int32_t getWidthMode() override { return kFitContents; }
    P<ITableWidthLimits> getWidthLimits() override { return nullptr; }
    int32_t getSubItemIndex() override { return 0; }
};

class CRow : public CObject, public virtual ITableRow {
public:
    explicit CRow(String text) : m_text(std::move(text)) {}
    String getText(int32_t) override { return m_text; }
    P<IIcon> getIcon() override { return nullptr; }
    void setState(int32_t, int32_t) override {}
    int32_t getState(int32_t) override { return 0; }
    // The row keeps a reference to whatever object is attached to it and hands it back through
    // getCoreData without looking inside.
    void setCoreData(IBase* data) override { m_data = P<IBase>::share(data); }
    P<IBase> getCoreData() override { return m_data; }

private:
    String m_text;
    P<IBase> m_data;
};

// The owner's side of the table: the rows vector is the single source for the count and for each
// row, and an index outside it gives null.
class CTable : public CWindow, public virtual ITableView {
public:
    CTable() : CWindow(nullptr, nullptr) {}
    // Disposes here, while the overrides of this class still apply; in the base destructor virtual
    // calls would no longer reach them.
    ~CTable() override { dispose(); }
    // Separate from the constructor, since virtual calls made while CWindow is being constructed
    // could not reach makeCoreWindow of this class.
    void start(IWindow* parent) { initialize(u"", parent, nullptr, nullptr); }
    P<ITableColumn> column = create<CColumn>();
    std::vector<P<ITableRow>> rows;
    P<IBase> passOn() override { return nullptr; }
    bool isShowingImages() override { return false; }
    int32_t getColumnCount() override { return 1; }
    P<ITableColumn> getColumn(int32_t) override { return column; }
    int32_t getColumnIndex(ITableColumn* c) override { return c == column.get() ? 0 : -1; }
    int32_t getRowCount() override { return int32_t(rows.size()); }
    P<ITableRow> getRow(int32_t i) override { return i >= 0 && i < int32_t(rows.size()) ? rows[size_t(i)] : nullptr; }
    int32_t getRowIndex(ITableRow*) override { return -1; }
    P<IFrailEnum> getRowClickListeners() override { return nullptr; }

protected:
    void makeCoreWindow() override {
        P<IBase> factory = getActiveWindowSystem()->getCoreWindowFactory(factory_names::coreTableView());
        setCore(castTo<ICoreTableViewFactory>(factory.get())->create(this, nullptr, true));
    }
};

// A virtual list stores no items and asks for each text by index, so texts must be filled before
// SetItemCount announces the rows.
class CPeerList : public wxListCtrl {
public:
    explicit CPeerList(wxWindow* parent) : wxListCtrl(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT | wxLC_VIRTUAL) {}
    std::vector<wxString> texts;
    wxString OnGetItemText(long item, long) const override { return texts[size_t(item)]; }
};

// Both are set in main and serve as the parent windows: the frame for the wxWidgets lists, its
// wrapper for the vesk table.
wxFrame* g_frame = nullptr;
P<vesk::gui::win32::CWrappedWindow> g_wrapped;

void fillPeer() {
    auto* list = new CPeerList(g_frame);
    list->InsertColumn(0, "Name");
    for (int i = 0; i < kRows; ++i) list->texts.push_back(wxString::FromUTF8(textOf(i)));
    list->SetItemCount(kRows);
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    benchmark::DoNotOptimize(list->GetColumnWidth(0));
    // A child window is deleted at once by Destroy, so lists do not pile up in the frame from
    // round to round.
    list->Destroy();
}

// The peer measuring every row as a fit-the-contents column must: a list holding its items, sized once
// with wxLIST_AUTOSIZE. (Sizing the virtual list measures only about a quarter of its rows.)
void fillPeerMeasuringAll() {
    auto* list = new wxListCtrl(g_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT);
    list->InsertColumn(0, "Name");
    for (int i = 0; i < kRows; ++i) list->InsertItem(i, wxString::FromUTF8(textOf(i)));
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    benchmark::DoNotOptimize(list->GetColumnWidth(0));
    list->Destroy();
}

void fillOurs() {
    auto table = create<CTable>();
    table->start(g_wrapped.get());
    auto* core = castTo<ICoreTableView>(table->getCoreWindow().get());
    for (int i = 0; i < kRows; ++i) {
        // The row must be in the vector before it is announced, so that the owner can already
        // answer for it: at i = 0 getRowCount gives 1 and getRow(0) the new row.
        table->rows.push_back(create<CRow>(String::fromStdString(textOf(i))));
        core->rowInserted(i, table->rows.back().get());
    }
    benchmark::DoNotOptimize(table->getCoreWindow().get());
}

void WxListCtrlAutosize(benchmark::State& state) { benchratio::runPeer(state, "fill", fillPeer); }
void WxListCtrlAutosizeAllRows(benchmark::State& state) {
    benchratio::runPeer(state, "fill all", fillPeerMeasuringAll);
}
// "ratio" is the virtual list's time over ours, "same_work_ratio" that of the list measuring every row.
void TableViewFill(benchmark::State& state) {
    benchratio::runOurs(state, "fill", fillOurs, fillPeer);
    std::vector<double> oursTimes, sameWork;
    // Alternates the two fills, so a change in machine speed during the five rounds touches both,
    // and the medians below damp single outliers.
    for (int i = 0; i < 5; ++i) {
        oursTimes.push_back(benchratio::roundSeconds(fillOurs));
        sameWork.push_back(benchratio::roundSeconds(fillPeerMeasuringAll));
    }
    // Above 1 means the vesk table is faster: medians of 60 ms for the peer and 20 ms for ours
    // would give 3.
    state.counters["same_work_ratio"] = benchratio::median(sameWork) / benchratio::median(oursTimes);
}
BENCHMARK(WxListCtrlAutosize)->Unit(benchmark::kMillisecond);
BENCHMARK(WxListCtrlAutosizeAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(TableViewFill)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // Has to come before wxEntryStart, because GTK reads this variable when it opens the display.
    setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new wxApp());
    // wxWidgets gets an argument list of its own, so the benchmark options in argv reach only the
    // benchmark library.
    int wxArgc = 1;
    char name[] = "bench_vesk_table";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    // Called by hand, as wxEntry, which would normally do it, is not used here.
    wxTheApp->OnInit();
    g_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 300));
    g_frame->Show();
    g_wrapped = vesk::gui::win32::makeWrappedWindow(g_frame);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Lets go of the wrapper while the frame it wraps still exists; after this no benchmark may
    // run.
    g_wrapped.reset();
    g_frame->Destroy();
    wxEntryCleanup();
    return 0;
}
