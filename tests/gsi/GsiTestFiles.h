#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The bytes of a committed test document (tests/gsi/data).
std::string ReadTestData(const std::string& name);

// A path in the test temporary directory, unique to this process and name.
std::string GsiTempPath(const std::string& name);

// Writes bytes to path; fails the test when it cannot.
void WriteBytes(const std::string& path, std::string_view bytes);

// The pieces of a small DEM document; DemXml writes it as the downloads do (CR LF, tabs).
struct DemXmlParts {
    std::string meshCode = "52387400";
    std::string type = "5mメッシュ（標高）";
    int cols = 4;
    int rows = 3;
    int startX = 0;
    int startY = 0;
    std::string tuples;  // the tuple list's text, e.g. "地表面,1.5\r\n地表面,2.0\r\n"
    std::string lowerCorner = "35.25 138.5";
    std::string upperCorner = "35.258333333 138.5125";
};
std::string DemXml(const DemXmlParts& parts);

// A DEM document in the markup of a real download, byte for byte but for the mesh code (in its
// fid and mesh), the corners of that mesh, the startPoint and the tuple list: for 5 m types
// the DEM5A tile of tests/gsi/data (225 x 150 points, from FG-GML-5238-74-00-DEM5A-head.xml),
// for 10 m types the DEM10B tile there (1125 x 750, from FG-GML-3926-76-DEM10B-20161001.zip).
enum class RealProduct { Dem5A, Dem10B };
std::string RealDemXml(RealProduct product, const std::string& meshCode, const std::string& tuples,
                       int startX = 0, int startY = 0);

// The tuples "地表面,<height>" (two decimals, CR LF) of a cols x rows grid over the mesh of
// meshCode, row by row from the north, each point's height metres(latitude, longitude) at the
// centre of its cell (seconds of arc).
std::string SurfaceTuples(const std::string& meshCode, int cols, int rows,
                          double (*metres)(double latitude, double longitude));

// The south-west corner of a mesh (4, 6 or 8 digits) in seconds of arc, and its extent.
struct MeshCorner {
    double south = 0, west = 0, height = 0, width = 0;
};
MeshCorner MeshCornerOf(const std::string& meshCode);

// n tuples "地表面,<first + k * step>" with two decimals, one per line.
std::string LandTuples(int n, double first, double step);

// An inland download with points without data, as a zip of DEM documents of the 2nd mesh
// 523874: four 3rd meshes of 45 x 30 points 1" apart (90 x 60 joined, the north-west corner
// 35.266666667, 138.5), ground between 70 and 175 m (InlandHeight), and
// - in the north-west tile, a gap of データなし open to the grid's west edge (rows 10 to 19,
//   columns 0 to 9): no data;
// - in the north-east tile, a gap of データなし that ground encloses (rows 12 to 14, columns
//   65 to 67): filled;
// - in the south-west tile, 海水面 along the grid's south edge (rows 54 to 59): the sea;
// - no south-east tile (rows 30 to 59, columns 45 to 89): no data.
// Rows and columns are the joined grid's, row 0 north.
enum class InlandPoint { Ground, Filled, Sea, NoData };
InlandPoint InlandPointAt(int col, int row);
// The ground's height at a point in metres, as the documents write it (two decimals).
double InlandHeight(int col, int row);
constexpr int kInlandCols = 90;
constexpr int kInlandRows = 60;
constexpr int kInlandNoDataPoints = 45 * 30 + 10 * 10;
std::string InlandMosaicZip();

// utf8 in UTF-16, big- or little-endian, after a byte order mark when bom is set.
std::string Utf16(std::string_view utf8, bool bigEndian, bool bom);

// A zip archive of the named members (stored or deflated by libzip's default), as bytes;
// fastest deflates each at the fastest level, for members of many megabytes.
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members,
                     bool fastest = false);

// The bytes of the one member of a zip archive held in zipBytes.
std::string UnzipOnlyMember(const std::string& zipBytes);

// A member of a zip made at test time whose bytes are generated as the archive is written, so
// that members of many megabytes cost no memory to make: head, then fillBytes copies of fill,
// then tail.
enum class Packing { Store, Deflate, Bzip2 };
struct GeneratedMember {
    std::string name;
    std::string head;
    uint64_t fillBytes = 0;
    char fill = ' ';
    std::string tail;
    Packing packing = Packing::Deflate;  // at the fastest level: runs pack as well either way
    std::string password;                // when set, encrypted (traditional PKWARE)
};
std::string GeneratedZip(const std::vector<GeneratedMember>& members);

// A zip of count empty stored members ("0", "1", ...) and then the named last member, stored,
// written here directly: libzip takes seconds to write a hundred thousand members. With a
// firstName, that member, stored, comes before them. The end record's counts are the
// members' modulo 65536, as a writer without zip64 leaves them.
std::string ManyMemberZip(int count, const std::string& lastName, const std::string& last,
                          const std::string& firstName = {}, const std::string& first = {});

// Whether this build's libzip can write (and so read) bzip2 members.
bool CanPackBzip2();

// The packed size of the named member of a zip held in bytes, as its directory states it.
uint64_t PackedSize(const std::string& zip, const std::string& name);
