// One typed key in a 10,000-character text: the text dialog with its live preview of the element,
// beside a plain wxRichTextCtrl taking the same key. Run under a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/richtext/richtextctrl.h>

#include "graphics/TextElement.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/View.h"

namespace {

// Built once, on first use. The sentence has 45 characters, so 223 copies make 10,035 and Left()
// cuts them to exactly 10,000.
const wxString& longText() {
    static const wxString text = [] {
        wxString t;
        while (t.length() < 10000) t += "The quick brown fox jumps over the lazy dog. ";
        return t.Left(10000);
    }();
    return text;
}

// Hands the key straight to the window's handlers, which run before ProcessEvent() returns, so no
// event loop or keyboard focus is needed. Both code fields are set, since a handler may read
// either.
void typeKey(wxWindow* target, wxChar c) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = c;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}

void TextDialogKey(benchmark::State& state) {
    auto element = vesk::create<graphics::CGraphicText>();
    element->setSize(200, 100);
    auto* dialog = new graphics::components::CEditTextDialog(nullptr, nullptr, wxDEFAULT_FRAME_STYLE, true, true,
                                                               element.get(), 0);
    dialog->Show();
    auto* text = dialog->getTextCtrl();
    text->SetValue(longText());
    // Keys go in at the end, so the text grows by one character with each iteration.
    text->SetInsertionPointEnd();
    for (auto _ : state) {
        typeKey(text, 'x');
        // No event loop runs here, so Update() paints what the key invalidated at once and brings
        // the repaint into the measured time. The preview may be null.
        if (dialog->getPreview()) dialog->getPreview()->Update();
        text->Update();
    }
    dialog->Destroy();
}
BENCHMARK(TextDialogKey)->Unit(benchmark::kMillisecond);

// Uses the same text, caret position and typeKey() as the dialog benchmark, so the difference
// between the rows is what the dialog and its preview add.
void PlainRichTextKey(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain", wxDefaultPosition, wxSize(600, 400));
    auto* text = new wxRichTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxWANTS_CHARS);
    frame->Show();
    text->SetValue(longText());
    text->SetInsertionPointEnd();
    for (auto _ : state) {
        typeKey(text, 'x');
        text->Update();
    }
    frame->Destroy();
}
BENCHMARK(PlainRichTextKey)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wxWidgets gets an argument list holding the program name alone, so the benchmark options go
    // only to benchmark::Initialize().
    int wxArgc = 1;
    char name[] = "bench_graphics_textdialog";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
