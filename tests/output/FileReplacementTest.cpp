#include "FileReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"

// The file replacement through the standard library only, so that it runs on every platform:
// names in UTF-8, Japanese ones included, an existing file replaced, a failure leaving the
// destination as it was.
namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("file-replacement-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The UTF-8 path of name in the test's folder.
    std::string Path(const std::string& name) const {
        return (folder_ / fs::u8path(name)).u8string();
    }

    std::string Content(const std::string& name) const { return ReadWholeFile(Path(name)); }

    void Put(const std::string& name, const std::string& content) const {
        std::ofstream out(folder_ / fs::u8path(name), std::ios::binary);
        out << content;
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().u8string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool WriteWhole(const std::string& path, const std::string& content) {
        FileReplacement file;
        return file.Open(path) && file.Write(content.data(), content.size()) && file.Commit();
    }

    fs::path folder_;
};

TEST_F(FileReplacementTest, NewAndExistingFilesGetExactlyTheBytes) {
    // Line feeds stay bare and a Ctrl-Z is just a byte: the file is written in binary.
    const std::string text = "#VRML V1.0 ascii\n\nSeparator {\r\n\x1a}\n";
    for (const std::string name : {"out.wrl", "地図 標高.wrl"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteWhole(Path(name), text));
        EXPECT_EQ(Content(name), text);
        // Replacing an existing, longer file: no refusal, nothing of the old left.
        Put(name, std::string(100000, 'x'));
        ASSERT_TRUE(WriteWhole(Path(name), "short"));
        EXPECT_EQ(Content(name), "short");
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.wrl", "地図 標高.wrl"}));
}

TEST_F(FileReplacementTest, ALongReplacementHoldsEveryByteAndAnAbandonedOneNone) {
    // A file that replaces another is written back as it is written, megabytes at a time
    // where the system allows: every byte must still land in its place, and the file it
    // replaces must stay whole until the replacement is committed.
    std::string text(21 * 1024 * 1024 + 5, ' ');
    for (std::size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>('a' + k % 23);
    Put("long.wrl", "an earlier model");
    {
        FileReplacement file;
        ASSERT_TRUE(file.Open(Path("long.wrl")));
        for (std::size_t k = 0; k < text.size(); k += 1 << 20) {
            ASSERT_TRUE(
                file.Write(text.data() + k, std::min<std::size_t>(1 << 20, text.size() - k)));
        }
        EXPECT_EQ(Content("long.wrl"), "an earlier model");
        file.Abandon();
    }
    EXPECT_EQ(Content("long.wrl"), "an earlier model");
    FileReplacement file;
    ASSERT_TRUE(file.Open(Path("long.wrl")));
    for (std::size_t k = 0; k < text.size(); k += 3 << 20) {
        ASSERT_TRUE(file.Write(text.data() + k, std::min<std::size_t>(3 << 20, text.size() - k)));
    }
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(Content("long.wrl") == text);
    EXPECT_EQ(Files(), std::vector<std::string>{"long.wrl"});
}

TEST_F(FileReplacementTest, AbandonedFileLeavesTheDestinationAsItWas) {
    Put("kept.wrl", "an earlier model");
    {
        FileReplacement file;
        ASSERT_TRUE(file.Open(Path("kept.wrl")));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(Files().size(), 2u);  // the temporary file beside the destination
        file.Abandon();
    }
    {
        FileReplacement file;  // ended without Commit
        ASSERT_TRUE(file.Open(Path("kept.wrl")));
        ASSERT_TRUE(file.Write("new", 3));
    }
    EXPECT_EQ(Content("kept.wrl"), "an earlier model");
    EXPECT_EQ(Files(), std::vector<std::string>{"kept.wrl"});
}

TEST_F(FileReplacementTest, MissingFolderOrAFolderIsRefused) {
    FileReplacement file;
    EXPECT_FALSE(file.Open(Path("no/such/folder/out.wrl")));
    EXPECT_EQ(file.Error(), std::errc::no_such_file_or_directory);
    fs::create_directory(folder_ / "sub");
    EXPECT_FALSE(file.Open(Path("sub")));
    EXPECT_EQ(file.Error(), std::errc::is_a_directory);
    EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
}

}  // namespace
