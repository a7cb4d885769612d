// On POSIX systems a texture may be named by a pipe, a device or a link: only a link to a
// regular file is read, and a pipe is refused without waiting for a writer.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestImages.h"
#include "TextureImage.h"

namespace {

namespace fs = std::filesystem;

class TextureFilePosix : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tarnquil-texture-posix-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(TextureFilePosix, APipeIsRefusedWithoutWaiting) {
    const std::string fifo = (folder_ / "relief.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child, so that an open that waited for a writer ends by the alarm and fails the
    // test instead of hanging it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        const Result<EmbeddedImage> image = ReadTextureImage(fifo);
        std::_Exit(!image.Ok() && image.Failure().text == "not a regular file" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the open waited for a writer";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused as a pipe";
}

TEST_F(TextureFilePosix, OnlyARegularFileIsRead) {
    const std::string png = PngImage(3, 3, 3);
    std::ofstream(folder_ / "relief.png", std::ios::binary) << png;
    fs::create_symlink(folder_ / "relief.png", folder_ / "link.png");
    fs::create_symlink(folder_ / "gone.png", folder_ / "dangling.png");
    const struct {
        std::string path;
        const char* text;  // nullptr: read
    } cases[] = {
        {(folder_ / "link.png").string(), nullptr},
        {(folder_ / "dangling.png").string(), "cannot open: No such file or directory"},
        {"/dev/null", "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<EmbeddedImage> image = ReadTextureImage(c.path);
        if (!c.text) {
            ASSERT_TRUE(image.Ok()) << image.Failure().text;
            EXPECT_TRUE(image->bytes == png);
            continue;
        }
        ASSERT_FALSE(image.Ok());
        EXPECT_EQ(image.Failure().text, c.text);
    }
}

}  // namespace
