/*
 * Pins how a path is cut into drive, directory, name and extension, and that the two name helpers
 * agree with that cut. Both slashes count as separators on every system, and a part that is absent
 * comes back empty.
 */
#include "PathParts.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
};

// In each row the four parts joined in order give the path again: the directory keeps its last
// separator and the extension its full stop. In code page 932 the second byte of 表 and ソ is 5C,
// the backslash, so a bytewise search there would cut inside them.
const SplitCase kSplitCases[] = {
    {"/home/u/ab.mem", "", "/home/u/", "ab", ".mem"},
    {"C:\\maps\\ab.MEM", "C:", "\\maps\\", "ab", ".MEM"},
    {"C:ab.mem", "C:", "", "ab", ".mem"},
    {"a.b.mem", "", "", "a.b", ".mem"},  // only the last full stop starts the extension
    {"/dir.with.stops/name", "", "/dir.with.stops/", "name", ""},
    {"mixed/sep\\last.wrl", "", "mixed/sep\\", "last", ".wrl"},
    {"/tmp/.wrl", "", "/tmp/", "", ".wrl"},
    {"", "", "", "", ""},
    {"/tmp/", "", "/tmp/", "", ""},
    // Multi-byte names stay whole: 表 is E8 A1 A8, ソ is E3 82 BD, 地 is E5 9C B0.
    {"/地図/表ソ.mem", "", "/地図/", "表ソ", ".mem"},
    {"/データ/名前.テキスト", "", "/データ/", "名前", ".テキスト"},
};

TEST(PathParts, SplitsAsTheRunTimeDoes) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.path);
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.dir, c.dir);
        EXPECT_EQ(parts.fname, c.fname);
        EXPECT_EQ(parts.ext, c.ext);
    }
}

// Only the last extension is dropped, so "a.b.mem" leaves "a.b".
TEST(PathParts, NameHelpersTakeTheFinalComponent) {
    EXPECT_EQ(FileNameAndExtension("/maps/a.b.mem"), "a.b.mem");
    EXPECT_EQ(FileNameOnly("/maps/a.b.mem"), "a.b");
    EXPECT_EQ(FileNameAndExtension("D:\\tex\\relief.gif"), "relief.gif");
    EXPECT_EQ(FileNameOnly("/地図/東京.mem"), "東京");
    EXPECT_EQ(FileNameAndExtension("noext"), "noext");
}

}  // namespace
