// Where a model file goes: the destinations the system refuses, a full disk, modes, links,
// pipes and devices, long names. Each goes through the service as the fronts do, and each
// refusal leaves the destination exactly as it was. The cases are made with POSIX calls.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Conversion.h"
#include "GridLayout.h"
#include "ModelFiles.h"
#include "VrmlTestGrid.h"

namespace {

OutputOptions Options(int outCols = 10, int outRows = 10) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A coast of 12 x 11 points, written as VRML unless a case says otherwise.
class Destinations : public ::testing::Test {
  protected:
    Result<WriteReport> Write(const std::string& path, const OutputOptions& options,
                              OutputFormat format = OutputFormat::Vrml) const {
        return WriteOrder(grid_, Request(path, format, options));
    }

    // The document the service writes for options, made in memory.
    std::string Document(const OutputOptions& options) const {
        return Encoded(MeshOf(grid_, options), Request("", OutputFormat::Vrml, options));
    }

    const TerrainGrid grid_ =
        RegularGrid(12, 11, [](int i, int j) { return i + j < 6 ? -0.001 : 0.01 * (i + j); });
};

}  // namespace

TEST_F(Destinations, UnwritableOnesGetNothing) {
    const std::string folder = FreshFolder("unwritable");
    const std::string plainFile = folder + "/plain";
    PutFile(plainFile, "");
    ::mkdir((folder + "/sub").c_str(), 0777);
    const std::string paths[] = {
        folder + "/missing/out.wrl",  // a folder that does not exist
        folder + "/sub",              // a folder
        folder + "/sub/",             // no file name
        plainFile + "/out.wrl",       // a file used as a folder
        "",
    };
    for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl}) {
        for (const std::string& path : paths) {
            const Result<WriteReport> report = Write(path, Options(), format);
            EXPECT_FALSE(report) << path;
            if (!report) {
                EXPECT_EQ(report.Failure().kind, FaultKind::CannotWrite) << path;
            }
        }
    }
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"plain", "sub"}));
    EXPECT_TRUE(FilesIn(folder + "/sub").empty());
    EXPECT_EQ(ReadWholeFile(plainFile), "");
}

TEST_F(Destinations, ReadOnlyFileIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string folder = FreshFolder("readonly");
    const std::string path = folder + "/kept.wrl";
    PutFile(path, "old");
    ::chmod(path.c_str(), 0444);
    const Result<WriteReport> report = Write(path, Options());
    ASSERT_FALSE(report);
    EXPECT_EQ(report.Failure().kind, FaultKind::CannotWrite);
    EXPECT_EQ(report.Failure().text,
              "cannot write: " + std::make_error_code(std::errc::permission_denied).message());
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(Destinations, FailedWriteKeepsExistingFileAndLeavesNoTemporary) {
    const TerrainGrid grid = RegularGrid(200, 200, [](int i, int j) { return 0.001 * (i + j); });
    const std::string folder = FreshFolder("full");
    for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl}) {
        const std::string path = folder + "/" + ModelName(format);
        SCOPED_TRACE(path);
        PutFile(path, "the earlier model");
        // A file size limit makes every write past 64 KiB fail, as a full disk would.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const Result<WriteReport> report =
            WriteOrder(grid, Request(path, format, Options(200, 200)));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previousHandler);
        ASSERT_FALSE(report);
        EXPECT_EQ(report.Failure().kind, FaultKind::CannotWrite);
        EXPECT_EQ(report.Failure().text,
                  "cannot write: " + std::make_error_code(std::errc::file_too_large).message());
        EXPECT_EQ(report.Failure().path, path);
        EXPECT_EQ(ReadWholeFile(path), "the earlier model");
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{ModelName(format)});
        std::remove(path.c_str());
    }
}

TEST_F(Destinations, NewFileGetsPermissionsOfPlainCreate) {
    const std::string folder = FreshFolder("modes");
    const std::string path = folder + "/new.wrl";
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        std::remove(path.c_str());
        const mode_t previous = ::umask(mask);
        const bool written = Write(path, Options()).Ok();
        ::umask(previous);
        ASSERT_TRUE(written);
        EXPECT_EQ(ModeOf(path), 0666 & ~mask) << std::oct << mask;
    }
    // A replaced file keeps its own bits.
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(Write(path, Options()));
    EXPECT_EQ(ModeOf(path), mode_t{0640});
}

TEST_F(Destinations, LinkIsFollowedAndKept) {
    const std::string folder = FreshFolder("link");
    const std::string target = folder + "/target.wrl";
    const std::string link = folder + "/link.wrl";
    PutFile(target, "old");
    ASSERT_EQ(::symlink("target.wrl", link.c_str()), 0);
    ASSERT_TRUE(Write(link, Options()));
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_TRUE(SameText(ReadWholeFile(target), Document(Options())));
    // A link to an input is that input: refused, and the input kept.
    ModelOrder request = Request(link, OutputFormat::Vrml, Options());
    request.inputs = {target};
    const std::string before = ReadWholeFile(target);
    const Result<WriteReport> report = WriteOrder(grid_, request);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.Failure().kind, FaultKind::SameAsInput);
    EXPECT_EQ(ReadWholeFile(target), before);
}

TEST_F(Destinations, OversizedOutputIsTheGridsSize) {
    const std::string path = FreshFolder("oversized") + "/oversized.wrl";
    // Sizes beyond the grid, up to more vertices than a 32-bit index could address, are
    // normalised against the 12 x 11 grid as the dialog's size edits are: its every point.
    OutputOptions options = Options(30, 25);
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.writeSea = false;
    OutputOptions asWritten = options;
    asWritten.outCols = 12;
    asWritten.outRows = 11;
    for (const char* size : {"30", "70000", "１２"}) {
        SCOPED_TRACE(size);
        ModelRequest request = RequestOf(options);
        request.shown.outColsText = size;
        request.shown.outRowsText = size;
        const Result<ModelPlan> plan = PlanModel(SharedGrid(grid_), request, OutputFormat::Vrml);
        ASSERT_TRUE(plan) << plan.Failure().text;
        EXPECT_EQ(plan->options.outCols, 12);
        EXPECT_EQ(plan->options.outRows, 11);
        ASSERT_TRUE(WriteModel(plan.Value(), OutputFormat::Vrml, path));
        EXPECT_TRUE(SameText(ReadWholeFile(path), Document(asWritten)));
    }
    const std::string content = ReadWholeFile(path);
    // The last point is the grid's last point, column 11 of row 10.
    char expected[128];
    std::snprintf(expected, sizeof expected, "\t\t%9f %9f %9f\n\t]\n\t}\n\tTextureCoordinate2",
                  static_cast<double>(ColumnX(grid_, 11)),
                  static_cast<double>(grid_.Height(10, 11)), -static_cast<double>(RowZ(grid_, 10)));
    EXPECT_NE(content.find(expected), std::string::npos);
}

namespace {

// What a FIFO's reader receives, read on a thread of its own while the writer fills it.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path)
        : thread_([this, path] {
              std::ifstream in(path, std::ios::binary);
              std::ostringstream content;
              content << in.rdbuf();
              received_ = content.str();
          }) {}
    std::string Received() {
        thread_.join();
        return received_;
    }

  private:
    std::string received_;
    std::thread thread_;
};

mode_t NodeType(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & S_IFMT;
}

}  // namespace

// A pipe, a device or a link to one is written into; the node itself stays what it was.
TEST_F(Destinations, SpecialOnesAreWrittenIntoNeverReplaced) {
    const std::string folder = FreshFolder("special");
    const std::string fifo = folder + "/pipe.wrl";
    const std::string fifoLink = folder + "/pipe-link.wrl";
    const std::string nullLink = folder + "/null-link.wrl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::symlink("pipe.wrl", fifoLink.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", nullLink.c_str()), 0);
    const std::string expected = Document(Options());
    const struct {
        std::string path;
        std::string node;  // what the writer's bytes reach
        mode_t type;
    } cases[] = {
        {fifo, fifo, S_IFIFO},
        {fifoLink, fifo, S_IFLNK},
        {"/dev/null", "/dev/null", S_IFCHR},
        {nullLink, "/dev/null", S_IFLNK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.node == fifo) {
            FifoReader reader(fifo);
            const Result<WriteReport> report = Write(c.path, Options());
            EXPECT_TRUE(report);
            const std::string received = reader.Received();
            EXPECT_TRUE(SameText(received, expected));
            if (report) {
                EXPECT_EQ(report->bytes, received.size());
            }
        } else {
            EXPECT_TRUE(Write(c.path, Options()));
        }
        EXPECT_EQ(NodeType(c.path), c.type);
        EXPECT_EQ(NodeType(c.node), c.node == fifo ? S_IFIFO : S_IFCHR);
    }
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string>{"null-link.wrl", "pipe-link.wrl", "pipe.wrl"}));
}

// Names up to the folder's limit of 255 bytes are written and replaced; the temporary name
// never grows past the limit.
TEST_F(Destinations, LongNamesAreWrittenAndReplaced) {
    std::vector<std::string> names;
    for (std::size_t length = 248; length <= 255; ++length) {
        names.push_back(std::string(length - 4, 'n') + ".wrl");
    }
    std::string wide;  // 85 three-byte characters: a cut must not split one
    for (int k = 0; k < 85; ++k) wide += "\xE5\x9C\xB0";
    names.push_back(wide);
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string folder = FreshFolder("long");
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(Write(path, Options(10, 10)));
        ASSERT_TRUE(Write(path, Options(11, 11)));  // replacing it
        EXPECT_TRUE(SameText(ReadWholeFile(path), Document(Options(11, 11))));
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{name});
    }
}

// Every failure has its kind and the converter's words for it, with the system's reason where
// the system refused.
TEST_F(Destinations, FailuresSayWhy) {
    const std::string folder = FreshFolder("reasons");
    const std::string plainFile = folder + "/plain";
    PutFile(plainFile, "");
    ::mkdir((folder + "/sub").c_str(), 0777);
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    const auto system = [](std::errc reason) {
        return "cannot write: " + std::make_error_code(reason).message();
    };
    TerrainGrid unusable = RegularGrid(12, 11, [](int, int) { return 0.1; });
    unusable.usable = false;
    const struct {
        std::string path;
        OutputOptions options;
        const TerrainGrid* grid;
        FaultKind kind;
        std::string text;
    } cases[] = {
        {folder + "/missing/out.wrl", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::no_such_file_or_directory)},
        {folder + "/sub", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::is_a_directory)},
        {folder + "/sub/", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::is_a_directory)},
        {plainFile + "/out.wrl", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::not_a_directory)},
        {folder + "/dangling", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::no_such_file_or_directory)},
        {"", Options(), &grid_, FaultKind::CannotWrite,
         system(std::errc::no_such_file_or_directory)},
        {folder + "/nogrid.wrl", Options(), &unusable, FaultKind::CannotWrite,
         "cannot write: no grid is loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<WriteReport> report =
            WriteOrder(*c.grid, Request(c.path, OutputFormat::Vrml, c.options));
        ASSERT_FALSE(report);
        EXPECT_EQ(report.Failure().kind, c.kind);
        EXPECT_EQ(report.Failure().text, c.text);
        // The destination's faults name it; a grid's fault names no file.
        EXPECT_EQ(report.Failure().path, c.grid == &unusable ? "" : c.path);
    }
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"dangling", "plain", "sub"}));
}
