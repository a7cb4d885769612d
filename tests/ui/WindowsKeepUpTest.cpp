// The windows never freeze: with a whole 2nd mesh of DEM5A loaded (2250 x 1500 points, a zip of
// 100 tiles made here), a tolerance of 0.2 m typed with real keys, slider steps by real keys and
// an area dragged with the real pointer keep the toolkit's loop turning while the worker
// simplifies (a probe timer in each window sees no gap longer than 100 ms), and what the
// preview then shows and "出力" writes are what tarnquil-convert gives for the same settings.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "ConvertCommand.h"
#include "ConverterDialog.h"
#include "ConverterProgram.h"
#include "FigureText.h"
#include "FileChooser.h"
#include "GsiTestFiles.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "TestFiles.h"
#include "TopView.h"
#include "UiTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest the loop may stand still: what a user notices as a stall. A sanitizer build runs
// every step, the toolkit's painting included, several times slower on a busy machine; there
// the bound only says that no heavy step runs on the loop (one does take seconds).
#ifdef TARNQUIL_SANITIZED_BUILD
constexpr long long kLongestGapMs = 400;
#else
constexpr long long kLongestGapMs = 100;
#endif

// The heights of the DEM5A tile of 3rd mesh (row p from the south, column q from the west) of
// the mosaic: rolling hills with smaller ridges over them, nowhere flat, so that a bound of
// 0.2 m keeps a large surface and takes the simplifier seconds.
std::string MosaicTuples(int p, int q) {
    std::string tuples;
    tuples.reserve(225 * 150 * 20);
    char line[64];
    for (int j = 0; j < 150; ++j) {
        const double y = (9 - p) * 150.0 + j;  // rows from the mosaic's north edge
        for (int i = 0; i < 225; ++i) {
            const double x = q * 225.0 + i;
            const double h = 300.0 + 150.0 * std::sin(x / 160.0) * std::cos(y / 110.0) +
                             25.0 * std::sin(x / 37.0 + y / 53.0) +
                             4.0 * std::sin(x / 9.5 + 0.7) * std::cos(y / 8.3) + 0.02 * y;
            std::snprintf(line, sizeof line, "地表面,%.2f\r\n", h);
            tuples += line;
        }
    }
    return tuples;
}

// A zip of the 100 DEM5A tiles of 2nd mesh 5238-74, as a download of it holds them.
std::string MosaicZip() {
    std::vector<std::pair<std::string, std::string>> members;
    char text[64];
    for (int p = 0; p < 10; ++p) {
        for (int q = 0; q < 10; ++q) {
            DemXmlParts tile;
            tile.meshCode = "523874" + std::to_string(p) + std::to_string(q);
            tile.cols = 225;
            tile.rows = 150;
            tile.tuples = MosaicTuples(p, q);
            std::snprintf(text, sizeof text, "%.9f %.9f", 35.25 + p / 120.0, 138.5 + q * 0.0125);
            tile.lowerCorner = text;
            std::snprintf(text, sizeof text, "%.9f %.9f", 35.25 + (p + 1) / 120.0,
                          138.5 + (q + 1) * 0.0125);
            tile.upperCorner = text;
            members.emplace_back(
                "FG-GML-5238-74-" + std::to_string(p) + std::to_string(q) + "-DEM5A-20161001.xml",
                DemXml(tile));
        }
    }
    return ZipBytes(members, true);
}

// Measures the toolkit's loop from inside it: a timer every 20 ms owned by a window, keeping
// the longest time between two of its ticks. While paused (the test itself holding the loop,
// as activating a window through the window manager does) no gap is counted.
class LoopProbe {
  public:
    explicit LoopProbe(wxWindow* window) : m_window(window), m_timer(window) {
        m_window->Bind(wxEVT_TIMER, &LoopProbe::OnTick, this, m_timer.GetId());
        m_last = Clock::now();
        m_timer.Start(20);
    }
    ~LoopProbe() {
        m_timer.Stop();
        m_window->Unbind(wxEVT_TIMER, &LoopProbe::OnTick, this, m_timer.GetId());
    }
    // The longest gap so far, including the ticks' own period.
    Clock::duration LongestGap() const { return std::max(m_longest, Clock::now() - m_last); }
    void Pause() { m_paused = true; }
    void Resume() {
        m_paused = false;
        m_last = Clock::now();
    }
    int Ticks() const { return m_ticks; }

  private:
    void OnTick(wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        if (m_paused) return;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }

    wxWindow* m_window;
    wxTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
    int m_ticks = 0;
    bool m_paused = false;
};

long long Milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Lets the toolkit work until condition holds, at most seconds.
bool WaitLong(const std::function<bool()>& condition, int seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (Clock::now() > end) return false;
        Pump(1);
    }
    return true;
}

// The "key: value" lines of the converter's --info with options for input.
std::map<std::string, std::string> InfoOf(std::vector<std::string> options,
                                          const std::string& input) {
    options.insert(options.begin(), "--info");
    options.push_back(input);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunConvertCommand(options, out, err), 0) << err.str();
    std::map<std::string, std::string> info;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) info[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return info;
}

class WindowsKeepUp : public OpenConverterDialog {
  protected:
    PreviewWindow* Preview() const { return dialog->Preview(); }

    // Everything asked for has come back: the figures, the 3D view's model, the worker idle.
    bool Settled() const {
        return Preview()->FiguresCurrent() && Preview()->ViewCurrent() && !dialog->Work().Busy();
    }

    // Activates window as the user would, the probes paused: the test, not the program,
    // holds the loop while it asks the window manager.
    void ActivateUnmeasured(wxTopLevelWindow* window) {
        for (LoopProbe* probe : probes) probe->Pause();
        Activate(window);
        for (LoopProbe* probe : probes) probe->Resume();
    }

    std::vector<LoopProbe*> probes;

    // Writes through "出力" to name and converts with options to a file beside it; expects
    // the same bytes.
    void WriteAsConverter(const std::string& name, std::vector<std::string> options) {
        const std::string fromDialog = folder.File("dialog-" + name);
        const std::string fromConverter = folder.File("converter-" + name);
        chooser.Answer(fromDialog, kEveryFileFilter);
        Click(dialog, IDC_OUTPUT);
        std::string told = "tarnquil-convert";
        for (const std::string& option : options) told += " " + option;
        options.insert(options.end(), {"-o", fromConverter, input});
        EXPECT_EQ(RunConverterProgram(options), 0) << told;
        const std::string written = ReadWholeFile(fromDialog);
        EXPECT_FALSE(written.empty()) << name;
        EXPECT_TRUE(written == ReadWholeFile(fromConverter)) << name << " differs from " << told;
    }

    // Loads the mosaic as the user would, and waits until the worker has made its figures.
    void LoadMosaic() {
        input = folder.File("FG-GML-5238-74-DEM5A.zip");
        std::ofstream(input, std::ios::binary) << MosaicZip();
        chooser.Answer(input);
        Click(dialog, IDC_INPUT);
        ASSERT_EQ(dialog->Grid().cols, 2250);
        ASSERT_EQ(dialog->Grid().rows, 1500);
        ASSERT_NE(Preview(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return Preview()->IsShown(); }));
        ASSERT_TRUE(WaitLong([&] { return Settled(); }, 60));
    }

    TempFolder folder;
    std::string input;
};

TEST_F(WindowsKeepUp, ATolerancesSlidersAndAnAreaNeverStopTheLoopAndEndAsTheConverter) {
    LoadMosaic();

    std::vector<std::string> notes;  // what the figures said while the work went on
    LoopProbe dialogProbe(dialog);
    LoopProbe previewProbe(Preview());
    probes = {&dialogProbe, &previewProbe};

    // 0.2 m typed into 許容誤差 with real keys: the whole grid is simplified on the worker.
    // The keys, and the pointer below, come from outside while the loop runs, as a user's do.
    ActivateUnmeasured(Preview());
    Preview()->ToleranceField()->SetFocus();
    Pump(2);
    Preview()->ToleranceField()->SelectAll();
    TypeText("0.2");
    PressKeys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return dialog->CurrentRequest().maxErrorMetres == 0.2; }));
    notes.push_back(Preview()->FiguresNote());

    // The light and the height factor stepped with the keyboard while it works.
    ActivateUnmeasured(dialog);
    dialog->FindWindow(IDC_LIGHT_AZIMUTH)->SetFocus();
    Pump(2);
    PressKeys({"Right", "Right", "Right"});
    notes.push_back(Preview()->FiguresNote());
    dialog->FindWindow(IDC_EXAGGERATION)->SetFocus();
    Pump(2);
    PressKeys({"Right", "Right"});

    // An area dragged on the top view.
    TopView* top = Preview()->Top();
    std::vector<wxPoint> path;
    for (int step = 0; step <= 4; ++step) {
        path.push_back(
            top->ClientToScreen(top->PixelOf(400.4 + step * 275.0, 300.4 + step * 200.0)));
    }
    DragPointer(path);
    ASSERT_TRUE(WaitFor([&] { return dialog->Area().has_value(); })) << "the drag chose no area";
    notes.push_back(Preview()->FiguresNote());
    ASSERT_TRUE(WaitLong([&] { return Settled(); }, 90)) << "the worker did not settle";
    Pump(5);  // the last model drawn
    probes.clear();

    RecordProperty("longest_gap_ms", static_cast<int>(Milliseconds(std::max(
                                         dialogProbe.LongestGap(), previewProbe.LongestGap()))));
    EXPECT_GT(dialogProbe.Ticks(), 10);
    EXPECT_LE(Milliseconds(dialogProbe.LongestGap()), kLongestGapMs)
        << "the dialog's loop stood still";
    EXPECT_LE(Milliseconds(previewProbe.LongestGap()), kLongestGapMs)
        << "the preview's loop stood still";
    // Each change was answered at once with the note, the figures following when made.
    EXPECT_EQ(notes, std::vector<std::string>(3, "計算中…"));
    EXPECT_EQ(Preview()->FiguresNote(), "");

    // The figures are the converter's for the same settings.
    const OutputOptions request = dialog->BuildOutputOptions();
    const std::string corners = Preview()->AreaField()->GetValue().utf8_string();
    char exaggeration[16];
    std::snprintf(exaggeration, sizeof exaggeration, "%.1f", request.exaggeration);
    const std::vector<std::string> options{"--area",         corners,
                                           "--max-error",    "0.2",
                                           "--azimuth",      std::to_string(request.azimuth),
                                           "--exaggeration", exaggeration};
    EXPECT_NE(request.azimuth, 180) << "the azimuth did not step";
    EXPECT_NE(request.exaggeration, 1.0) << "the height factor did not step";
    const std::map<std::string, std::string> info = InfoOf(options, input);
    ASSERT_EQ(info.count("simplified-triangles"), 1u);
    const std::vector<std::string> figures = Preview()->Figures();
    const auto shows = [&](const std::string& text) {
        for (const std::string& line : figures)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(
        shows("三角形 " + GroupedDigits(std::stoull(info.at("simplified-triangles"))) + "（簡略化"))
        << figures[0];
    EXPECT_TRUE(shows("VRML " + GroupedDigits(std::stoull(info.at("wrl-bytes"))) + " バイト"));
    EXPECT_TRUE(shows("glTF " + GroupedDigits(std::stoull(info.at("glb-bytes"))) + " バイト"));
    EXPECT_TRUE(shows("STL " + GroupedDigits(std::stoull(info.at("stl-bytes"))) + " バイト"));

    // And "出力" writes the converter's bytes in every format.
    WriteAsConverter("area.glb", options);
    WriteAsConverter("area.stl", options);
    WriteAsConverter("area.wrl", options);
}

TEST_F(WindowsKeepUp, ClosingTheDialogWhileTheWorkerSimplifiesEndsAtOnce) {
    LoadMosaic();
    // A fine bound over every point: seconds of work for the simplifier.
    dialog->CurrentSession().SetMaxErrorMetres(0.02);
    ASSERT_TRUE(dialog->Work().Busy());
    Pump(10);  // well under way
    ASSERT_TRUE(dialog->Work().Busy()) << "the work ended before the dialog could be closed";
    const Clock::time_point closing = Clock::now();
    delete dialog;
    dialog = nullptr;
    // The job is stopped, not waited for: a simplifier that heard nothing would take seconds.
    EXPECT_LT(Milliseconds(Clock::now() - closing), 1000);
}

TEST_F(WindowsKeepUp, ACancelledWriteSaysNothingAndLeavesTheFileAsItWas) {
    LoadMosaic();
    // The preview hidden asks for no figures: the write makes its own plan, which takes long.
    Preview()->Close();
    Pump(3);
    dialog->CurrentSession().SetMaxErrorMetres(0.02);
    const std::string destination = folder.File("model.glb");
    std::ofstream(destination, std::ios::binary) << "the model written before";
    MessageCatcher catcher;
    {
        // The progress dialog shows after half a second, and the user presses Escape on it.
        const EscapePresser user("出力");
        chooser.Answer(destination, 1);
        const Clock::time_point writing = Clock::now();
        Click(dialog, IDC_OUTPUT);
        EXPECT_LT(Milliseconds(Clock::now() - writing), 10000) << "the write was not stopped";
    }
    EXPECT_TRUE(catcher.messages.empty()) << catcher.messages.front().text;
    EXPECT_EQ(ReadWholeFile(destination), "the model written before");
    // Nothing half written is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FG-GML-5238-74-DEM5A.zip", "model.glb"}));
}

}  // namespace
