// Windows' command shells hand "*.mem" to the program as typed; the converter expands it.
#include "Wildcards.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class Wildcards : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of each test's own: the tests run side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::temp_directory_path() / fs::u8path("tarnquil-wildcards-地図-" + test);
        fs::remove_all(folder);
        fs::create_directories(folder / "sub.mem");  // a folder: never an input
        for (const char* name : {"b.mem", "a.mem", "A2.MEM", "c.txt", "標高.mem", "d.mem.txt"})
            std::ofstream(folder / fs::u8path(name)) << "x";
        typed = folder.u8string() + "\\";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string typed;  // the folder as typed, with a backslash
};

TEST_F(Wildcards, FileNamesExpandToTheFilesThatMatchInNameOrder) {
    const struct {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.mem", {"a.mem", "A2.MEM", "b.mem", "標高.mem"}},
        {"?.mem", {"a.mem", "b.mem"}},
        {"*.MEM", {"a.mem", "A2.MEM", "b.mem", "標高.mem"}},  // without regard to case
        {"標*", {"標高.mem"}},
        {"*.txt", {"c.txt", "d.mem.txt"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& name : c.names) expected.push_back(typed + name);
        EXPECT_EQ(ExpandWildcards(typed + c.pattern), expected) << c.pattern;
    }
}

TEST_F(Wildcards, NamesWithoutAMatchOrAWildcardStayAsTyped) {
    for (const std::string& input : {typed + "*.none", typed + "a.mem", typed + "x?.wrl",
                                     std::string("maps*\\a.mem"), std::string("")})
        EXPECT_EQ(ExpandWildcards(input), std::vector<std::string>{input}) << input;
}

TEST_F(Wildcards, AFolderTypedWithSlashesKeepsThem) {
    const std::string slashed = folder.generic_u8string() + "/?.mem";
    const std::string prefix = folder.generic_u8string() + "/";
    EXPECT_EQ(ExpandWildcards(slashed),
              (std::vector<std::string>{prefix + "a.mem", prefix + "b.mem"}));
}

}  // namespace
