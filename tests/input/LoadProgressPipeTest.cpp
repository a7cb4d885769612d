// A slow input: a DEM document fed through a named pipe a piece at a time. Its load still
// hears a request to stop while it waits for bytes, and ends as cancelled.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "GsiTestFiles.h"
#include "Progress.h"
#include "TerrainInput.h"

namespace {

// Asks to stop at its second report.
class StopAtSecond final : public Progress {
  public:
    bool Advance(double fraction) override {
        parts.push_back(fraction);
        return parts.size() < 2;
    }
    std::vector<double> parts;
};

}  // namespace

TEST(LoadProgressPipe, SlowPipeIsCancelledWhileItIsRead) {
    // The writer meets a closed pipe once the load has stopped: that is an error it sees, not a
    // signal that ends the tests.
    signal(SIGPIPE, SIG_IGN);
    DemXmlParts parts;
    parts.meshCode = "523874";
    parts.type = "10mメッシュ（標高）";
    parts.cols = 1125;
    parts.rows = 400;
    parts.tuples = LandTuples(parts.cols * parts.rows, 10, 0.25);
    const std::string document = DemXml(parts);  // about 8 MB: several pieces of a read
    const std::string path = GsiTempPath("slow.fifo");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&path, &document] {
        const int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        constexpr std::size_t kPiece = 256 << 10;
        for (std::size_t at = 0; at < document.size(); at += kPiece) {
            const std::size_t count = std::min(kPiece, document.size() - at);
            if (write(fd, document.data() + at, count) != static_cast<ssize_t>(count)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(fd);
    });
    StopAtSecond stopper;
    const Result<TerrainGrid> loaded = LoadTerrainInputs({path}, {}, &stopper);
    writer.join();
    std::remove(path.c_str());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Failure().kind, FaultKind::Cancelled);
    // A pipe's end is not known while it is read: its reports tell that it goes on, and the
    // load stopped there, before the whole document came.
    EXPECT_EQ(stopper.parts, (std::vector<double>{0.0, 0.0}));
}
