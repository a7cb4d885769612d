// On POSIX systems a colour ramp may be named by a pipe, a device, a folder or a link: only a
// regular file (through a link too) is read, and a pipe is refused without waiting for a
// writer.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "RampFile.h"

namespace {

namespace fs = std::filesystem;

class RampFilePosix : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tarnquil-ramp-posix-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(RampFilePosix, APipeIsRefusedWithoutWaiting) {
    const std::string fifo = (folder_ / "ramp.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child, so that an open that waited for a writer ends by the alarm and fails the
    // test instead of hanging it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        const Result<ColourRamp> ramp = ReadColourRampFile(fifo);
        std::_Exit(!ramp.Ok() && ramp.Failure().kind == FaultKind::CannotOpen &&
                           ramp.Failure().text == "not a regular file" &&
                           ramp.Failure().path == fifo
                       ? 0
                       : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the open waited for a writer";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused as a pipe";
}

TEST_F(RampFilePosix, OnlyARegularFileIsRead) {
    std::ofstream(folder_ / "ramp.txt") << "0 10 20 30\n100 40 50 60\n";
    fs::create_symlink(folder_ / "ramp.txt", folder_ / "link.txt");
    fs::create_symlink(folder_ / "gone.txt", folder_ / "dangling.txt");
    std::ofstream(folder_ / "huge.txt") << std::string((1 << 20) + 1, '#');
    const struct {
        std::string path;
        FaultKind kind;  // None: read
        const char* text;
    } cases[] = {
        {(folder_ / "link.txt").string(), FaultKind::None, ""},
        {(folder_ / "dangling.txt").string(), FaultKind::CannotOpen,
         "cannot open: No such file or directory"},
        {folder_.string(), FaultKind::CannotOpen, "not a regular file"},
        {"/dev/null", FaultKind::CannotOpen, "not a regular file"},
        {"/dev/zero", FaultKind::CannotOpen, "not a regular file"},
        {(folder_ / "huge.txt").string(), FaultKind::TooLarge,
         "a colour ramp file is at most 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<ColourRamp> ramp = ReadColourRampFile(c.path);
        if (c.kind == FaultKind::None) {
            ASSERT_TRUE(ramp.Ok()) << ramp.Failure().text;
            ASSERT_EQ(ramp->stops.size(), 2u);
            EXPECT_EQ(ramp->stops[1].colour, (Rgb{40, 50, 60}));
            continue;
        }
        ASSERT_FALSE(ramp.Ok());
        EXPECT_EQ(ramp.Failure().kind, c.kind);
        EXPECT_EQ(ramp.Failure().text, c.text);
        EXPECT_EQ(ramp.Failure().path, c.path);
    }
}

}  // namespace
