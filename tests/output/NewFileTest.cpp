#include "NewFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "TestFiles.h"

// The one way a model file is written: what encode puts into the buffer becomes the file only
// when encode succeeds; its fault, a lack of memory or a refused open leaves the destination as
// it was and nothing beside it. Through the standard library only, so that it runs on every
// platform.
namespace {

namespace fs = std::filesystem;

class NewFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("new-file-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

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

    fs::path folder_;
};

// Bytes enough to pass through the buffer three times and a little more.
std::string LongText() {
    std::string text;
    for (int k = 0; text.size() < 3 * OutputBuffer::kCapacity + 123; ++k) {
        text += "\t\t" + std::to_string(k) + ",-1,\n";
    }
    return text;
}

// A writer whose header points at what follows it moves back to fill it in: the bytes there
// are overwritten, those after a move past the end extend the file, and the count is of the
// file's bytes, in a file as in memory. Moving back more than a buffer's worth holds too.
TEST_F(NewFile, MovesBackToOverwriteAndCountsTheFilesBytes) {
    const std::string big(OutputBuffer::kCapacity + 100, 'b');
    const auto encode = [&](OutputBuffer& out) {
        out.Append("abcdef");
        out.Append(big);
        EXPECT_TRUE(out.MoveTo(2));
        out.Append("XY");
        EXPECT_TRUE(out.MoveTo(6 + big.size() + 4));
        out.Append("gh");
        EXPECT_TRUE(out.MoveTo(0));
        out.Append("A");
        return Fault{};
    };
    const std::string expected = "abXYef" + big + std::string(4, '\0') + "gh";
    std::string memory;
    {
        OutputBuffer out(memory);
        encode(out);
        EXPECT_EQ(out.Taken(), expected.size());
        EXPECT_TRUE(out.Flush());
    }
    EXPECT_EQ(memory, "A" + expected.substr(1));
    const Result<uint64_t> written = WriteNewFile(Path("moved.bin"), encode);
    ASSERT_TRUE(written.Ok()) << written.Failure().text;
    EXPECT_EQ(written.Value(), expected.size());
    EXPECT_EQ(Content("moved.bin"), "A" + expected.substr(1));
}

}  // namespace

TEST_F(NewFile, HoldsWhatEncodeWroteAndCountsItsBytes) {
    const std::string text = LongText();
    for (const std::string name : {"new.wrl", "地図.wrl"}) {
        SCOPED_TRACE(name);
        for (const std::string& content : {text, std::string(), std::string("short")}) {
            const Result<uint64_t> written = WriteNewFile(Path(name), [&](OutputBuffer& out) {
                out.Append(content);
                return Fault{};
            });
            ASSERT_TRUE(written) << written.Failure().text;
            EXPECT_EQ(written.Value(), content.size());
            EXPECT_TRUE(Content(name) == content);  // an earlier, longer file replaced
        }
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"new.wrl", "地図.wrl"}));
}

TEST_F(NewFile, FailureLeavesTheDestinationAsItWasAndNothingBesideIt) {
    const std::string text = LongText();
    const struct {
        const char* name;
        bool throws;  // std::bad_alloc instead of a fault of encode's own
        FaultKind kind;
        const char* words;
    } cases[] = {
        {"encode's fault", false, FaultKind::TooLarge, "cannot write: the model is too large"},
        {"a lack of memory", true, FaultKind::NotEnoughMemory, "cannot write: not enough memory"},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? ", over an earlier file" : ""));
            if (earlier) Put("kept.glb", "the earlier model");
            bool called = false;
            const Result<uint64_t> written = WriteNewFile(Path("kept.glb"), [&](OutputBuffer& out) {
                called = true;
                // Some of it already handed to the file before the failure.
                out.Append(text);
                if (c.throws) throw std::bad_alloc();
                return MakeFault(c.kind, c.words, "what encode named");
            });
            EXPECT_TRUE(called);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.Failure().kind, c.kind);
            EXPECT_EQ(written.Failure().text, c.words);
            // Encode's fault comes back as it was; the lack of memory names the destination.
            EXPECT_EQ(written.Failure().path, c.throws ? Path("kept.glb") : "what encode named");
            if (earlier) {
                EXPECT_EQ(Content("kept.glb"), "the earlier model");
                EXPECT_EQ(Files(), std::vector<std::string>{"kept.glb"});
            } else {
                EXPECT_TRUE(Files().empty());
            }
            fs::remove(folder_ / "kept.glb");
        }
    }
}

TEST_F(NewFile, RefusedOpenSaysTheSystemsReasonAndEncodesNothing) {
    fs::create_directory(folder_ / "sub");
    const struct {
        std::string path;
        std::errc reason;
    } cases[] = {
        {Path("missing/out.stl"), std::errc::no_such_file_or_directory},
        {Path("sub"), std::errc::is_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool called = false;
        const Result<uint64_t> written = WriteNewFile(c.path, [&](OutputBuffer&) {
            called = true;
            return Fault{};
        });
        EXPECT_FALSE(called);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.Failure().kind, FaultKind::CannotWrite);
        EXPECT_EQ(written.Failure().text,
                  "cannot write: " + std::make_error_code(c.reason).message());
        EXPECT_EQ(written.Failure().path, c.path);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
}
