// tarnquil-convert and the files a conversion reads besides its inputs, the colour ramp and the
// texture: a pipe named for one is refused at once, no model replaces one (by any name for
// it), a refusal shows a ramp's bytes escaped, and two inputs whose models would be one file
// are refused before anything is read.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "GsiTestFiles.h"
#include "MeshGenerator.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

class SourceFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "sources-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_ + "/sub");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A small coastal mesh file.
    std::string Mesh(const std::string& name) {
        MeshOptions options;
        options.cols = 12;
        options.rows = 11;
        options.coast = true;
        const std::string path = Path(name);
        EXPECT_TRUE(WriteMeshFile(path, options)) << path;
        return path;
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            names.push_back(entry.path().lexically_relative(folder_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
};

// A pipe as the colour ramp would hold the open until something wrote to it: it is refused at
// once, with --info too. In a child, so that an open that waited ends by the alarm and fails
// the test instead of hanging it.
TEST_F(SourceFiles, APipeAsTheRampIsRefusedWithoutWaiting) {
    const std::string input = Mesh("in.mem");
    const std::string fifo = Path("ramp.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string expected = "tarnquil-convert: " + fifo + ": not a regular file\n";
    for (const char* mode : {"--info", "--format=glb"}) {
        SCOPED_TRACE(mode);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(20);
            const CommandResult run = Convert({mode, "--colors=" + fifo, input});
            std::_Exit(run.status == 2 && run.err == expected && run.out.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "the open waited for a writer";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused as a pipe";
    }
    EXPECT_FALSE(fs::exists(Path("in.glb")));
}

// The model never replaces the colour ramp or the texture it is made from, whatever name the
// output is given for them (the folder's "." and "..", a link), and whatever the format: the
// file stays as it was and nothing else is made.
TEST_F(SourceFiles, TheOutputNeverReplacesTheRampOrTheTexture) {
    const std::string input = Mesh("in.mem");
    const std::string rampText = "0 10 20 30\n100 40 50 60\n";
    std::ofstream(Path("myramp.txt")) << rampText;
    const std::string picture = "not a picture, but the user's file all the same";
    std::ofstream(Path("photo.png")) << picture;
    fs::create_symlink("myramp.txt", Path("ramp-link.txt"));
    fs::create_symlink("photo.png", Path("photo-link.png"));
    const std::vector<std::string> before = Files();
    const std::string ramp = "cannot write: it is the colour ramp";
    const std::string texture = "cannot write: it is the texture";
    const struct {
        std::vector<std::string> arguments;
        std::string output;  // as given with -o
        std::string says;
        std::string note = {};  // what the converter says of the options first
    } cases[] = {
        {{"--colors=" + Path("myramp.txt"), "--format", "glb"}, Path("myramp.txt"), ramp},
        {{"--colors=" + Path("myramp.txt"), "--format", "glb"}, folder_ + "/./myramp.txt", ramp},
        {{"--colors=" + Path("myramp.txt"), "--format", "glb"},
         folder_ + "/sub/../myramp.txt",
         ramp},
        {{"--colors=" + Path("ramp-link.txt"), "--format", "glb"}, Path("myramp.txt"), ramp},
        {{"--colors=" + Path("myramp.txt"), "--format", "glb"}, Path("ramp-link.txt"), ramp},
        // The ramp is read, and kept safe, even where the format has no use for it.
        {{"--colors=" + Path("myramp.txt"), "--format", "stl"},
         Path("myramp.txt"),
         ramp,
         "tarnquil-convert: --colors applies to glb, 3MF and the page only: STL has no colour\n"},
        {{"--texture", "photo.png", "--texcoords", "--format", "wrl"}, Path("photo.png"), texture},
        {{"--texture", "photo.png", "--texcoords", "--format", "glb"}, Path("photo.png"), texture},
        {{"--texture", "photo.png", "--texcoords", "--format", "wrl"},
         folder_ + "/sub/../photo.png",
         texture},
        {{"--texture", "photo.png", "--texcoords", "--format", "wrl"},
         Path("photo-link.png"),
         texture},
        // The input itself, as before.
        {{"--format", "glb"}, folder_ + "/sub/../in.mem", "cannot write: it is the input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output + " " + c.arguments[0]);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-o", c.output, input});
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.note + "tarnquil-convert: " + c.output + ": " + c.says + "\n");
        EXPECT_EQ(ReadWholeFile(Path("myramp.txt")), rampText);
        EXPECT_EQ(ReadWholeFile(Path("photo.png")), picture);
        EXPECT_EQ(Files(), before);
    }
    // Beside them, the same model is written.
    EXPECT_EQ(Convert({"--colors=" + Path("myramp.txt"), "--format", "glb", input}).status, 0);
    EXPECT_TRUE(fs::exists(Path("in.glb")));
}

// Models written beside their inputs that would be one file are refused before any input is
// read, naming both inputs; --merge makes one model of them, and --info writes nothing.
TEST_F(SourceFiles, TwoInputsOfOneOutputNameAreRefusedBeforeAnyIsRead) {
    // A DEM tile, and the zip of its eastern neighbour, named alike.
    const auto tile = [](const char* meshCode) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 20;
        parts.rows = 10;
        parts.tuples = LandTuples(20 * 10, 10, 0.25);
        return DemXml(parts);
    };
    const std::string mesh = Path("same.xml");
    WriteBytes(mesh, tile("52387400"));
    const std::string copy = Path("same.zip");
    WriteBytes(copy, ZipBytes({{"east.xml", tile("52387401")}}));
    const struct {
        std::vector<std::string> inputs;
        std::string format;
        std::string output;  // the name the refusal gives: the later input's model's
    } cases[] = {
        {{mesh, copy}, "glb", Path("same.glb")},
        {{mesh, copy}, "wrl", Path("same.wrl")},
        {{mesh, folder_ + "/sub/../same.zip"}, "stl", folder_ + "/sub/../same.stl"},
        {{folder_ + "/./same.xml", copy}, "glb", Path("same.glb")},
        // One input given twice.
        {{mesh, Path("in.mem"), mesh}, "glb", Path("same.glb")},
    };
    Mesh("in.mem");
    const std::vector<std::string> before = Files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> arguments = {"--format", c.format};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 2);
        const std::string& first = c.inputs.front();
        const std::string& second = c.inputs.back();
        EXPECT_EQ(run.err, "tarnquil-convert: " + first + " and " + second +
                               " would both be written to " + c.output +
                               "; --merge makes one model of them\n"
                               "Try 'tarnquil-convert --help'.\n");
        EXPECT_EQ(Files(), before) << "something was written";
    }
    EXPECT_EQ(Convert({"--info", mesh, copy}).status, 0);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Convert({"--merge", "--format", "glb", mesh, copy}).status, 0);
    EXPECT_TRUE(fs::exists(Path("same.glb")));
    // Other names are no conflict.
    EXPECT_EQ(Convert({"--format", "glb", mesh, Path("in.mem")}).status, 0);
    EXPECT_TRUE(fs::exists(Path("in.glb")));
}

// A ramp line that would move the cursor, ring the bell or set the terminal's title is shown
// escaped in the refusal: no control byte of the file reaches the terminal.
TEST_F(SourceFiles, ARampsControlBytesAreShownEscaped) {
    const std::string input = Mesh("in.mem");
    const std::string ramp = Path("ramp.txt");
    {
        std::ofstream out(ramp, std::ios::binary);
        out << "0 10 20 30\n" << std::string("\x1B]0;owned\x07\0\x1B[2J", 15) << " 1 2 3\n";
    }
    const CommandResult run = Convert({"--format", "glb", "--colors=" + ramp, input});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tarnquil-convert: " + ramp +
                           ": line 2: \"\\u001B]0;owned\\u0007\\u0000\\u001B[2J\" is not a height "
                           "in metres, a percentage or nv\n");
    EXPECT_FALSE(fs::exists(Path("in.glb")));
}

}  // namespace
