#include "VrmlWriter.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FaceLists.h"
#include "VertexLists.h"
#include "VrmlTestGrid.h"

namespace {

class VrmlWriter : public VrmlTestGrid {
  protected:
    void SetUp() override {
        BuildRegularGrid(12, 11, [](int i, int j) { return i + j < 6 ? -0.001 : 0.01 * (i + j); });
    }
};

OutputOptions Options(int outCols = 10, int outRows = 10) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

std::string Document(const OutputOptions& options) {
    return Captured([&](OutputBuffer& out) { WriteVrmlDocument(out, options); });
}

std::string Line(const std::string& text, const std::string& prefix) {
    std::string::size_type at = text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The names of the nodes directly inside the Separator, in order.
std::vector<std::string> SeparatorNodes(const std::string& text) {
    std::vector<std::string> nodes;
    for (const std::string& line : Lines(text)) {
        if (line.size() > 3 && line[0] == '\t' && line[1] != '\t' && line.back() == '{') {
            nodes.push_back(line.substr(1, line.find(' ') - 1));
        }
    }
    return nodes;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// A fresh, empty folder for one test.
std::string FreshFolder(const std::string& name) {
    std::string folder = TempPath(name);
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(::mkdir(folder.c_str(), 0777), 0);
    return folder;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

}  // namespace

TEST_F(VrmlWriter, LightLines) {
    const struct {
        int intensity, azimuth, altitude;
        const char* intensityLine;
        const char* directionLine;
    } cases[] = {
        {100, 180, 30, "\tintensity 1.000", "\tdirection -0.000 -0.500 -0.866"},
        {100, 0, 45, "\tintensity 1.000", "\tdirection -0.000 -0.707 0.707"},
        {50, 0, 0, "\tintensity 0.500", "\tdirection -0.000 -0.000 1.000"},
        {100, 90, 0, "\tintensity 1.000", "\tdirection -1.000 -0.000 0.000"},
        {7, 123, 90, "\tintensity 0.070", "\tdirection -0.000 -1.000 -0.000"},
        {1, 270, 60, "\tintensity 0.010", "\tdirection 0.500 -0.866 -0.000"},
    };
    for (const auto& c : cases) {
        OutputOptions options = Options();
        options.intensity = c.intensity;
        options.azimuth = c.azimuth;
        options.altitude = c.altitude;
        std::string text = Document(options);
        const std::string head = "#VRML V1.0 ascii\n\nDirectionalLight {\n\ton TRUE\n\tintensity ";
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(Line(text, "\tintensity"), c.intensityLine);
        EXPECT_EQ(Line(text, "\tdirection"), c.directionLine) << c.azimuth << " " << c.altitude;
        EXPECT_NE(text.find(std::string(c.directionLine) + "\n}\nSeparator {\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\tcolor 1 1 1\n\tdirection"), std::string::npos);
    }
}

TEST_F(VrmlWriter, ZeroIntensityWritesNoLight) {
    OutputOptions options = Options();
    options.intensity = 0;
    std::string text = Document(options);
    EXPECT_EQ(text.substr(0, 30), "#VRML V1.0 ascii\n\nSeparator {\n");
    EXPECT_EQ(text.find("Light"), std::string::npos);
}

TEST_F(VrmlWriter, WholeDocumentWithEveryFlagClear) {
    ReleaseGrid();
    BuildGrid(2, 2, [](GridVertex& v, int i, int j) {
        v.x = 0.05f - 0.1f * i;
        v.y = 0.25f * (i + j);
        v.z = -0.05f + 0.1f * j;
        v.s = static_cast<float>(i);
        v.t = static_cast<float>(1 - j);
    });
    OutputOptions options = Options(2, 2);
    options.intensity = 0;
    options.exaggeration = 2.0;
    options.textureName = "a.gi";
    options.writeSea = true;
    EXPECT_EQ(Document(options),
              "#VRML V1.0 ascii\n"
              "\n"
              "Separator {\n"
              "\tMaterial {\n"
              "\t\tdiffuseColor 1 1 1\n"
              "\t}\n"
              "\tCoordinate3 {\n"
              "\tpoint [\n"
              "\t\t 0.050000  0.000000  0.050000,\n"
              "\t\t-0.050000  0.500000  0.050000,\n"
              "\t\t 0.050000  0.500000 -0.050000,\n"
              "\t\t-0.050000  1.000000 -0.050000\n"
              "\t]\n"
              "\t}\n"
              "\tIndexedFaceSet {\n"
              "\tcoordIndex [\n"
              "\t\t0,2,1,-1,\n"
              "\t\t1,2,3,-1\n"
              "\t]\n"
              "\t}\n"
              "}\n");
}

TEST_F(VrmlWriter, NodeOrderWithEveryFlagSet) {
    OutputOptions options = Options();
    options.textureName = "relief.gif";
    options.writeTexCoords = true;
    options.hypsometric = true;
    options.writeNormals = true;
    options.writeSea = false;
    std::string text = Document(options);
    EXPECT_EQ(SeparatorNodes(text),
              (std::vector<std::string>{"Material", "Texture2", "Coordinate3", "TextureCoordinate2",
                                        "Normal", "IndexedFaceSet"}));
    EXPECT_NE(text.find("\tTexture2 {\n\t\tfilename \"relief.gif\"\n\t}\n\tCoordinate3 {\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tTextureCoordinate2 {\n\tpoint [\n"), std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tNormal {\n\tvector [\n"), std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tIndexedFaceSet {\n\tcoordIndex [\n"), std::string::npos);
    EXPECT_EQ(SeparatorNodes(Document(Options())),
              (std::vector<std::string>{"Material", "Coordinate3", "IndexedFaceSet"}));
}

TEST_F(VrmlWriter, ListsSitBetweenTheirBrackets) {
    OutputOptions options = Options(10, 7);
    options.writeTexCoords = true;
    options.writeNormals = true;
    options.writeSea = false;
    const std::string text = Document(options);
    const std::string points = Captured([](OutputBuffer& out) { WritePointList(out, 10, 7, 1.0); });
    const std::string texture =
        Captured([](OutputBuffer& out) { WriteTextureCoordinateList(out, 10, 7, false); });
    const std::string normals = Captured([](OutputBuffer& out) { WriteNormalList(out, 10, 7); });
    const SampledGrid grid(10, 7);
    const LandMask mask(grid);
    const std::string faces = Captured([&](OutputBuffer& out) { WriteLandFaces(out, grid, mask); });
    EXPECT_NE(text.find("\tpoint [\n" + points + "\t]\n\t}\n\tTextureCoordinate2"),
              std::string::npos);
    EXPECT_NE(text.find("\tpoint [\n" + texture + "\t]\n\t}\n\tNormal"), std::string::npos);
    EXPECT_NE(text.find("\tvector [\n" + normals + "\t]\n\t}\n\tIndexedFaceSet"),
              std::string::npos);
    EXPECT_NE(text.find("\tcoordIndex [\n" + faces + "\t]\n\t}\n}\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "\t]\n\t}\n}\n");
    // The land faces differ from all faces here: the sea corner drops triangles.
    EXPECT_NE(faces, Captured([](OutputBuffer& out) { WriteAllFaces(out, 10, 7); }));
}

TEST_F(VrmlWriter, TextureNameNeedsFiveBytes) {
    const struct {
        const char* name;
        const char* filenameLine;  // nullptr: no Texture2
    } cases[] = {
        {"", nullptr},
        {"a.gi", nullptr},
        {"a.gif", "\t\tfilename \"a.gif\""},
        {"地.g", nullptr},                                          // 2 + 2 bytes
        {"地.gi", "\t\tfilename \"地.gi\""},                        // 2 + 3 bytes, written as UTF-8
        {"ｱｲ.g", nullptr},                                          // half-width kana count 1 each
        {"say \"hi\".gif", "\t\tfilename \"say \\\"hi\\\".gif\""},  // quotes escaped
        {"a\\b.gif", "\t\tfilename \"a\\\\b.gif\""},                // backslash escaped
    };
    for (const auto& c : cases) {
        OutputOptions options = Options();
        options.textureName = c.name;
        std::string text = Document(options);
        if (c.filenameLine == nullptr) {
            EXPECT_EQ(text.find("Texture2"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(Line(text, "\t\tfilename"), c.filenameLine) << c.name;
            EXPECT_NE(text.find("\t}\n\tTexture2 {\n"), std::string::npos) << c.name;
        }
    }
}

TEST_F(VrmlWriter, HypsometricWithoutTexCoordsChangesNothing) {
    OutputOptions options = Options();
    options.textureName = "relief.gif";
    const std::string plain = Document(options);
    options.hypsometric = true;
    EXPECT_TRUE(SameText(Document(options), plain));
    options.writeTexCoords = true;
    EXPECT_NE(Document(options), plain);
}

TEST_F(VrmlWriter, ExaggerationNeverChangesTheFaces) {
    OutputOptions options = Options();
    options.writeSea = false;
    options.exaggeration = 1.0;
    const std::string one = Document(options);
    options.exaggeration = 10.0;
    const std::string ten = Document(options);
    options.exaggeration = 0.0;
    const std::string zero = Document(options);
    const auto faces = [](const std::string& text) { return text.substr(text.find("coordIndex")); };
    EXPECT_TRUE(SameText(faces(one), faces(ten)));
    EXPECT_TRUE(SameText(faces(one), faces(zero)));
    EXPECT_NE(one, ten);
}

TEST_F(VrmlWriter, FileHoldsTheDocumentWithBareLineFeeds) {
    OutputOptions options = Options();
    options.writeNormals = true;
    options.writeTexCoords = true;
    const std::string path = TempPath("plain.wrl");
    ASSERT_TRUE(WriteVrmlFile(path, options));
    const std::string content = ReadWholeFile(path);
    EXPECT_TRUE(SameText(content, Document(options)));
    EXPECT_EQ(content.find('\r'), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(VrmlWriter, LargeDocumentCrossesBufferBoundaries) {
    ReleaseGrid();
    BuildRegularGrid(300, 300,
                     [](int i, int j) { return 0.001 * ((i * 31 + j * 17) % 400) - 0.05; });
    OutputOptions options = Options(300, 300);
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.writeSea = false;
    const std::string path = TempPath("large.wrl");
    ASSERT_TRUE(WriteVrmlFile(path, options));
    const std::string content = ReadWholeFile(path);
    EXPECT_GT(content.size(), 3 * OutputBuffer::kCapacity);
    EXPECT_TRUE(SameText(content, Document(options)));
    std::remove(path.c_str());
}

TEST_F(VrmlWriter, ExistingFileIsReplacedEntirely) {
    const std::string path = TempPath("replace.wrl");
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(5 * OutputBuffer::kCapacity, 'x');
    }
    ASSERT_TRUE(WriteVrmlFile(path, Options()));
    EXPECT_TRUE(SameText(ReadWholeFile(path), Document(Options())));
    std::remove(path.c_str());
}

TEST_F(VrmlWriter, RefusesWithoutGrid) {
    const std::string path = TempPath("nogrid.wrl");
    std::remove(path.c_str());
    terrainGrid.loaded = 0;
    EXPECT_FALSE(WriteVrmlFile(path, Options()));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST_F(VrmlWriter, UnwritableDestinationsGetNothing) {
    const std::string folder = FreshFolder("unwritable");
    const std::string plainFile = folder + "/plain";
    { std::ofstream touch(plainFile); }
    ::mkdir((folder + "/sub").c_str(), 0777);
    const std::string paths[] = {
        folder + "/missing/out.wrl",  // a folder that does not exist
        folder + "/sub",              // a folder
        folder + "/sub/",             // no file name
        plainFile + "/out.wrl",       // a file used as a folder
        "",
    };
    for (const std::string& path : paths) {
        EXPECT_FALSE(WriteVrmlFile(path, Options())) << path;
    }
    EXPECT_EQ(FilesIn(folder).size(), 2u);
    EXPECT_TRUE(FilesIn(folder + "/sub").empty());
}

TEST_F(VrmlWriter, ReadOnlyFileIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string folder = FreshFolder("readonly");
    const std::string path = folder + "/kept.wrl";
    {
        std::ofstream old(path);
        old << "old";
    }
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(WriteVrmlFile(path, Options()));
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(VrmlWriter, FailedWriteKeepsExistingFileAndLeavesNoTemporary) {
    const std::string folder = FreshFolder("full");
    const std::string path = folder + "/kept.wrl";
    {
        std::ofstream old(path);
        old << "the earlier model";
    }
    ReleaseGrid();
    BuildRegularGrid(200, 200, [](int i, int j) { return 0.001 * (i + j); });
    // A file size limit makes every write past 64 KiB fail, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = WriteVrmlFile(path, Options(200, 200));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadWholeFile(path), "the earlier model");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"kept.wrl"});
}

TEST_F(VrmlWriter, NewFileGetsPermissionsOfPlainCreate) {
    const std::string folder = FreshFolder("modes");
    const std::string path = folder + "/new.wrl";
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        std::remove(path.c_str());
        const mode_t previous = ::umask(mask);
        const bool written = WriteVrmlFile(path, Options());
        ::umask(previous);
        ASSERT_TRUE(written);
        EXPECT_EQ(ModeOf(path), 0666 & ~mask) << std::oct << mask;
    }
    // A replaced file keeps its own bits.
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteVrmlFile(path, Options()));
    EXPECT_EQ(ModeOf(path), mode_t{0640});
}

TEST_F(VrmlWriter, LinkIsFollowedAndKept) {
    const std::string folder = FreshFolder("link");
    const std::string target = folder + "/target.wrl";
    const std::string link = folder + "/link.wrl";
    {
        std::ofstream old(target);
        old << "old";
    }
    ASSERT_EQ(::symlink("target.wrl", link.c_str()), 0);
    ASSERT_TRUE(WriteVrmlFile(link, Options()));
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_TRUE(SameText(ReadWholeFile(target), Document(Options())));
}

TEST_F(VrmlWriter, OversizedOutputRefusedOrClamped) {
    const std::string path = TempPath("oversized.wrl");
    std::remove(path.c_str());
    // More vertices than a 32-bit index can address: refused before anything is written.
    EXPECT_FALSE(WriteVrmlFile(path, Options(70000, 70000)));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // Larger than the 12 x 11 grid but addressable: the grid's edge repeats.
    OutputOptions options = Options(30, 25);
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.writeSea = false;
    ASSERT_TRUE(WriteVrmlFile(path, options));
    const std::string content = ReadWholeFile(path);
    EXPECT_TRUE(SameText(content, Document(options)));
    // The last point is the grid's last vertex, column 11 of row 10.
    const GridVertex& last = terrainGrid.vertices[10 * 12 + 11];
    char expected[128];
    std::snprintf(expected, sizeof expected, "\t\t%9f %9f %9f\n\t]\n\t}\n\tTextureCoordinate2",
                  static_cast<double>(last.x), static_cast<double>(last.y),
                  -static_cast<double>(last.z));
    EXPECT_NE(content.find(expected), std::string::npos);
    std::remove(path.c_str());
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
TEST_F(VrmlWriter, SpecialDestinationsAreWrittenIntoNeverReplaced) {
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
            EXPECT_TRUE(WriteVrmlFile(c.path, Options()));
            EXPECT_TRUE(SameText(reader.Received(), expected));
        } else {
            EXPECT_TRUE(WriteVrmlFile(c.path, Options()));
        }
        EXPECT_EQ(NodeType(c.path), c.type);
        EXPECT_EQ(NodeType(c.node), c.node == fifo ? S_IFIFO : S_IFCHR);
    }
    std::vector<std::string> files = FilesIn(folder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"null-link.wrl", "pipe-link.wrl", "pipe.wrl"}));
}

// Names up to the folder's limit of 255 bytes are written and replaced; the temporary name
// never grows past the limit.
TEST_F(VrmlWriter, LongNamesAreWrittenAndReplaced) {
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
        ASSERT_TRUE(WriteVrmlFile(path, Options(10, 10)));
        ASSERT_TRUE(WriteVrmlFile(path, Options(11, 11)));  // replacing it
        EXPECT_TRUE(SameText(ReadWholeFile(path), Document(Options(11, 11))));
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{name});
    }
}

TEST_F(VrmlWriter, FailuresSayWhy) {
    const std::string folder = FreshFolder("reasons");
    const std::string plainFile = folder + "/plain";
    { std::ofstream touch(plainFile); }
    ::mkdir((folder + "/sub").c_str(), 0777);
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    const struct {
        std::string path;
        OutputOptions options;
        std::errc reason;
    } cases[] = {
        {folder + "/missing/out.wrl", Options(), std::errc::no_such_file_or_directory},
        {folder + "/sub", Options(), std::errc::is_a_directory},
        {folder + "/sub/", Options(), std::errc::is_a_directory},
        {plainFile + "/out.wrl", Options(), std::errc::not_a_directory},
        {folder + "/dangling", Options(), std::errc::no_such_file_or_directory},
        {"", Options(), std::errc::no_such_file_or_directory},
        {folder + "/huge.wrl", Options(70000, 70000), std::errc::value_too_large},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryWriteVrmlFile(c.path, c.options), std::make_error_code(c.reason)) << c.path;
    }
    terrainGrid.loaded = 0;
    EXPECT_EQ(TryWriteVrmlFile(folder + "/nogrid.wrl", Options()),
              std::make_error_code(std::errc::invalid_argument));
    EXPECT_EQ(FilesIn(folder).size(), 3u);
}
