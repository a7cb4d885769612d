// On Windows a texture may be named by a device or a named pipe: neither is read, and a pipe
// is refused without waiting for its server.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TextureImage.h"

namespace {

TEST(TextureFileWindows, DevicesAndPipesAreRefused) {
    const HANDLE pipe =
        ::CreateNamedPipeW(L"\\\\.\\pipe\\tarnquil-texture-test", PIPE_ACCESS_DUPLEX,
                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const struct {
        const char* path;
        const char* text;  // the whole text, or its start when it ends in ": "
    } cases[] = {
        {"NUL", "not a regular file"},
        {"\\\\.\\pipe\\tarnquil-texture-test", "not a regular file"},
        // Its one instance is taken now: refused at once, not waited for.
        {"\\\\.\\pipe\\tarnquil-texture-test", "cannot open: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<EmbeddedImage> image = ReadTextureImage(c.path);
        ASSERT_FALSE(image.Ok());
        EXPECT_EQ(image.Failure().text.substr(0, std::string(c.text).size()), c.text);
    }
    ::CloseHandle(pipe);
}

}  // namespace
