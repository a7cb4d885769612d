// Where a folder's or a zip's tiles are, found by their names alone: files named as tiles up
// to four folders down, everything else passed over, names that name no tile refused, and a
// folder of more entries than any tile set refused as soon as it is seen to be one.
#include "TileListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "GsiTestFiles.h"
#include "ZipArchive.h"

namespace {

namespace fs = std::filesystem;

std::string Fresh(const std::string& name) {
    const fs::path path = GsiTempPath(name);
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string();
}

void Touch(const std::string& folder, const std::string& name) {
    const fs::path path = fs::path(folder) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<std::string> Names(const std::vector<ListedTile>& tiles, const std::string& folder) {
    std::vector<std::string> names;
    for (const ListedTile& tile : tiles) {
        names.push_back(fs::relative(tile.name, folder).generic_string() + " " +
                        TileKeyText(tile.key));
    }
    return names;
}

TEST(TileListing, FolderTilesByTheirNamesInTheOrderOfTheirPaths) {
    const std::string folder = Fresh("listing");
    Touch(folder, "15/29001/12900.png");
    Touch(folder, "15/29000/12901.txt");
    Touch(folder, "dem5a_png/15/29000/12900.PNG");
    Touch(folder, "a/b/15/29000/12902.png");    // four folders down: seen
    Touch(folder, "a/b/c/15/29000/12903.png");  // five: not looked into
    Touch(folder, "15/29000/readme.txt");
    Touch(folder, "15/29000/12900.png.part");
    Touch(folder, "15/12900.png");
    fs::create_directories(fs::path(folder) / "15/29000/12904.png");  // a folder so named
    std::error_code error;
    fs::create_directory_symlink(folder, fs::path(folder) / "15/loop", error);  // not followed
    const Result<std::vector<ListedTile>> tiles = ListTileFolder(folder);
    ASSERT_TRUE(tiles) << tiles.Failure().text;
    EXPECT_EQ(Names(tiles.Value(), folder),
              (std::vector<std::string>{"15/29000/12901.txt 15/29000/12901",
                                        "15/29001/12900.png 15/29001/12900",
                                        "a/b/15/29000/12902.png 15/29000/12902",
                                        "dem5a_png/15/29000/12900.PNG 15/29000/12900"}));
    // Folder and file count together; one more than the limit is refused.
    const std::string few = Fresh("few");
    for (int k = 0; k < 4; ++k) Touch(few, "15/29000/" + std::to_string(12900 + k) + ".png");
    EXPECT_TRUE(ListTileFolder(few, 6));  // 15, 29000 and four tiles
    const Result<std::vector<ListedTile>> over = ListTileFolder(few, 5);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.Failure().kind, FaultKind::TooLarge);
    EXPECT_EQ(over.Failure().path, few);
    EXPECT_EQ(over.Failure().text, "holds more than 5 files and folders, more than any tile set");

    Touch(few, "19/1/1.png");
    const Result<std::vector<ListedTile>> deep = ListTileFolder(few);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.Failure().kind, FaultKind::BadContent);
    EXPECT_EQ(fs::path(deep.Failure().path), fs::path(few) / "19/1/1.png");
    EXPECT_EQ(deep.Failure().text,
              "zoom 19 is deeper than 18, the deepest elevation tiles are made at");

    const Result<std::vector<ListedTile>> missing = ListTileFolder(few + "/none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Failure().kind, FaultKind::CannotRead);
}

TEST(TileListing, ZipTilesByTheirMemberNames) {
    // Folders, tiles and other members, in the archive's order.
    const std::string zip = ZipBytes({{"15/", ""},
                                      {"15/29001/12900.png", "a"},
                                      {"15/29000/readme.txt", "b"},
                                      {"15/29000/12900.txt", "c"}});
    Result<ZipDirectory> directory = ZipDirectory::Open(zip);
    ASSERT_TRUE(directory);
    const Result<std::vector<ListedTile>> tiles = ListTileZip(directory.Value());
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->size(), 2u);
    EXPECT_EQ(tiles.Value()[0].name, "15/29001/12900.png");
    EXPECT_EQ(tiles.Value()[0].index, 1u);
    EXPECT_EQ(tiles.Value()[1].name, "15/29000/12900.txt");
    EXPECT_EQ(tiles.Value()[1].index, 3u);
    const std::string none = ZipBytes({{"readme.txt", "b"}});
    directory = ZipDirectory::Open(none);
    ASSERT_TRUE(directory);
    EXPECT_EQ(ListTileZip(directory.Value()).Failure().text,
              "holds no elevation tiles ({z}/{x}/{y}.png or .txt)");
}

}  // namespace
