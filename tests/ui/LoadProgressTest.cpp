// A load that takes long shows a progress dialog whose cancel button stops it, leaving the
// grid loaded before as it was. The slow input is a named pipe fed a row at a time; the user
// cancels with the Escape key, pressed through the X server (xdotool) on the progress dialog.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ConverterDialog.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

namespace {

// Writes text into the pipe at path a line at a time, a pause after each, until all is
// written or the reader has gone (the load stopped). Opening waits for the reader, at most
// about ten seconds.
class SlowFeeder {
  public:
    SlowFeeder(std::string path, std::string text)
        : m_thread([this, path = std::move(path), text = std::move(text)] { Feed(path, text); }) {}
    ~SlowFeeder() {
        m_quit = true;
        m_thread.join();
    }
    bool WroteAll() const { return m_wroteAll; }

  private:
    void Feed(const std::string& path, const std::string& text) {
        int fd = -1;
        for (int k = 0; k < 1000 && fd < 0 && !m_quit; ++k) {
            fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) return;
        fcntl(fd, F_SETFL, 0);  // blocking writes from here on
        std::size_t at = 0;
        while (at < text.size() && !m_quit) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (write(fd, text.data() + at, end - at) != static_cast<ssize_t>(end - at)) break;
            at = end;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        m_wroteAll = at == text.size();
        close(fd);
    }

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_wroteAll{false};
    std::thread m_thread;
};

class LoadProgressTest : public OpenConverterDialog {
  protected:
    TempFolder folder;
};

TEST_F(LoadProgressTest, ASlowInputShowsTheProgressDialogAndCancelKeepsTheEarlierGrid) {
    signal(SIGPIPE, SIG_IGN);  // the feeder learns of the stopped load from its write
    chooser.Answer(WriteTestMesh(folder, "first.mem", 60, 50));
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    ASSERT_TRUE(WaitFor([&] { return dialog->Preview() && dialog->Preview()->IsShown(); }));
    ASSERT_TRUE(WaitFor([&] { return dialog->Preview()->FiguresCurrent(); }));
    const std::string label = Text(dialog, IDC_INPUT_NAME);
    const std::string cols = Text(dialog, IDC_OUT_COLS);
    const std::vector<std::string> figures = dialog->Preview()->Figures();

    // 200 rows at a row each 40 ms: some eight seconds unless cancelled.
    const std::string slow = folder.File("slow.mem");
    ASSERT_EQ(mkfifo(slow.c_str(), 0600), 0);
    const std::string text = ReadWholeFile(WriteTestMesh(folder, "second.mem", 200, 200));
    bool wroteAll = true;
    {
        SlowFeeder feeder(slow, text);
        const EscapePresser user("入力");
        chooser.AnswerMany({slow});
        Click(dialog, IDC_INPUT);
        wroteAll = feeder.WroteAll();
    }
    EXPECT_FALSE(wroteAll) << "the load was not stopped";
    EXPECT_TRUE(dialog->Grid().usable);
    EXPECT_EQ(dialog->Grid().cols, 60);
    EXPECT_EQ(dialog->Grid().rows, 50);
    EXPECT_EQ(Text(dialog, IDC_INPUT_NAME), label);
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), cols);
    ASSERT_TRUE(WaitFor([&] { return dialog->Preview()->FiguresCurrent(); }));
    EXPECT_EQ(dialog->Preview()->Figures(), figures);

    // A quick load shows no dialog and takes the new grid.
    chooser.Answer(WriteTestMesh(folder, "third.mem", 40, 30));
    Click(dialog, IDC_INPUT);
    EXPECT_EQ(dialog->Grid().cols, 40);
}

}  // namespace
