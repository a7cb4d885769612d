#include "MeshCode.h"

#include <gtest/gtest.h>

namespace {

// Seconds of arc of a latitude or longitude in degrees, minutes and seconds.
constexpr int64_t Arc(int64_t degrees, int64_t minutes, int64_t seconds) {
    return (degrees * 60 + minutes) * 60 + seconds;
}

TEST(MeshCodeBounds, EachLevelGivesItsExactSquare) {
    const struct {
        const char* code;
        MeshBounds expected;
    } cases[] = {
        // 1st mesh 5238: 52 x 40' = 34 40' N, 138 E; 40' x 1 degree.
        {"5238", {Arc(34, 40, 0), Arc(138, 0, 0), Arc(35, 20, 0), Arc(139, 0, 0)}},
        // 2nd mesh 5238-74: 7 rows of 5' and 4 columns of 7'30" further.
        {"523874", {Arc(35, 15, 0), Arc(138, 30, 0), Arc(35, 20, 0), Arc(138, 37, 30)}},
        // 3rd mesh 5238-74-00: the south-west square of 30" x 45" (the DEM5A tile's corners
        // 35.25 138.5 to 35.258333333 138.5125).
        {"52387400", {Arc(35, 15, 0), Arc(138, 30, 0), Arc(35, 15, 30), Arc(138, 30, 45)}},
        // The last 3rd mesh of a 2nd mesh ends where the 2nd mesh ends.
        {"52387499", {Arc(35, 19, 30), Arc(138, 36, 45), Arc(35, 20, 0), Arc(138, 37, 30)}},
        // 3624-30-98 of the DEM5B sample: 24.325 + 9 x 30" ... as its corners say.
        {"36243098", {Arc(24, 19, 30), Arc(124, 6, 0), Arc(24, 20, 0), Arc(124, 6, 45)}},
        {" 392676\r\n", {Arc(26, 35, 0), Arc(126, 45, 0), Arc(26, 40, 0), Arc(126, 52, 30)}},
    };
    for (const auto& c : cases) {
        MeshBounds bounds{};
        ASSERT_TRUE(MeshCodeBounds(c.code, bounds)) << c.code;
        EXPECT_EQ(bounds.south, c.expected.south) << c.code;
        EXPECT_EQ(bounds.west, c.expected.west) << c.code;
        EXPECT_EQ(bounds.north, c.expected.north) << c.code;
        EXPECT_EQ(bounds.east, c.expected.east) << c.code;
    }
}

TEST(MeshCodeBounds, RefusesWhatIsNotAMeshCode) {
    for (const char* code : {"", "523", "52387", "5238740", "523874000", "5238a4", "523884",
                             "523880", "5238 74", "-5238"}) {
        MeshBounds bounds{};
        EXPECT_FALSE(MeshCodeBounds(code, bounds)) << code;
    }
}

// The words say what is wrong with the very codes the bounds refuse, and nothing of the ones
// they take.
TEST(MeshCodeProblem, SaysWhichDigitOrLengthIsWrong) {
    const struct {
        const char* code;
        const char* problem;  // "" for a mesh code
    } cases[] = {
        {"5238", ""},
        {" 523874 ", ""},
        {"52387477", ""},
        {"52387799", ""},
        {"", "it has no digits"},
        {"  ", "it has no digits"},
        {"523", "it has 3 digits, where a mesh code has 4, 6 or 8"},
        {"523874000", "it has 9 digits, where a mesh code has 4, 6 or 8"},
        {"52388400", "its 5th digit is 8, where a 2nd mesh's two digits run from 0 to 7"},
        {"523880", "its 5th digit is 8, where a 2nd mesh's two digits run from 0 to 7"},
        {"52387940", "its 6th digit is 9, where a 2nd mesh's two digits run from 0 to 7"},
        {" 5238a4", "its 5th character is not a digit"},
        {"5238 74", "its 5th character is not a digit"},
        {"-5238", "its 1st character is not a digit"},
        {"52\xE3\x80\x80", "its 3rd character is not a digit"},
        {"523874000001x", "its 13th character is not a digit"},
        {"52387400001x", "its 12th character is not a digit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MeshCodeProblem(c.code), c.problem);
        MeshBounds bounds{};
        EXPECT_EQ(MeshCodeBounds(c.code, bounds), c.problem[0] == '\0');
    }
}

}  // namespace
