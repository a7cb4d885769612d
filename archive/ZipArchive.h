#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Fault.h"
#include "Progress.h"

// Walking the zip archives that elevation data is downloaded in: members are unpacked as they
// are read, in memory, never onto disk, and only as far as their reader asks, within limits
// that real downloads stay far below and that a few hostile bytes reach quickly.

// What one walk of an input may unpack. The defaults are sized by the largest real input:
// a whole 2nd mesh of 1 m tiles (100 documents of 1125 x 750 points) is about 1.4 GB of XML
// in an archive of about 300 MB, which may itself lie in a download's outer archive.
struct UnpackLimits {
    // All bytes unpacked in one walk, from every member at every depth: 4 GiB, about three
    // times the largest real input (and no joined grid of 100 million points needs more).
    uint64_t totalBytes = uint64_t{4} << 30;
    // Archives inside the input are unpacked whole into memory to be walked (a zip is read
    // from its end); those held at once, one for each depth, may total 512 MiB.
    uint64_t heldZipBytes = uint64_t{512} << 20;
    // Beyond ratioFreeBytes, a member may unpack to at most maxRatio bytes for each of its
    // packed bytes. Deflate, the method of every download, never exceeds 1032 to 1 (a real
    // 10 m tile of mostly no data reaches 211 to 1), so only other methods (bzip2, which
    // unpacks a few hundred bytes into gigabytes) ever meet this.
    uint64_t ratioFreeBytes = uint64_t{8} << 20;
    uint64_t maxRatio = 1100;
    // Zips inside zips: at most this many archives, the input's own included, one in another.
    int maxDepth = 4;
    // Members of one archive, folders included, counted in its directory before libzip reads
    // it (and keeps about 200 bytes a member): a 2nd mesh of documents is 100, a tile set as
    // large as a grid may be about 1600 and their folders, so a million tiny members are
    // refused before they cost a few hundred MB.
    uint64_t maxMembers = uint64_t{1} << 17;
};

// One member of an archive, handed to a walk's visitor: its bytes unpack as they are read.
class ZipMember {
  public:
    virtual ~ZipMember() = default;

    // Where the member lies: its name and the names of the archives it lies in within the
    // input, outermost first, each shown with PrintableText and joined by ": "
    // ("PackDLMap/FG-GML-5238-74-DEM5A.zip: FG-GML-5238-74-00-DEM5A-20161001.xml").
    virtual const std::string& Path() const = 0;

    // Reads the member's next bytes into buffer, count of them or as many as are left: fewer
    // than count only at its end (0 after it). Fails (text without the path) when the member
    // cannot be unpacked (a bad checksum, damaged data) or when a limit of the walk is met.
    virtual Result<std::size_t> Read(char* buffer, std::size_t count) = 0;

    // Reads the rest of the member onto the end of bytes, which must then hold at most
    // maxBytes: more is refused ("unpacks to more than ...", TooLarge) once maxBytes + 1 are
    // there, before any more memory is taken. Fails as Read does.
    virtual Fault ReadRest(std::string& bytes, std::size_t maxBytes) = 0;

    // Where reading the member is reported: its own 0..1 within the walk's progress (never
    // null; a walk without progress hears nothing of it).
    virtual ::Progress& Progress() = 0;
};

// Called for each XML document of a walk; reads as much of the member as it needs (its first
// bytes, or all of them) and returns no fault to go on, or a fault that stops the walk.
using ZipDocumentVisitor = std::function<Fault(ZipMember& member)>;

// Walks the zip archive held in bytes (the input itself, not counted in the limits): calls
// visit for every member whose first bytes begin an XML document (ContentKindOf), in the
// archive's order, and walks every member that is itself a zip archive in its place, depth
// first; folders and all other members are passed over after their first 64 bytes. So two
// walks of one input visit the same documents in the same order. A member the visitor does
// not read to its end is never unpacked further. Returns no fault when every member was
// walked; otherwise the first fault, its text led by the member's path: an archive that
// cannot be opened ("not a readable zip archive (...)", BadContent), a member that cannot be
// unpacked (a password, an unknown method, a bad checksum: BadContent), one of the limits
// met (TooLarge: nesting, held archives, the total, the ratio, the members), or the visitor's
// own fault.
// With progress, each member takes the part of it that its packed bytes take of its archive
// (ZipMember::Progress), and the walk reports the members done every few MB unpacked; when
// progress asks to stop, the walk ends with CancelledFault().
Fault WalkZipArchive(std::string_view bytes, const UnpackLimits& limits,
                     const ZipDocumentVisitor& visit, Progress* progress = nullptr);

// An archive held in memory read by its directory, for readers that choose their members by
// name before unpacking any (a folder of elevation tiles zipped): the names first, then the
// members chosen, in any order, each unpacked as far as it is read. The limits of one walk
// hold over every member read through it together (the total, the ratio); nested archives
// are not looked into.
class ZipDirectory {
  public:
    // Opens the archive in bytes, which must outlive the directory. Faults as a walk's: "not
    // a readable zip archive (...)" (BadContent), more than limits.maxMembers members
    // ("holds more than N members", TooLarge).
    static Result<ZipDirectory> Open(std::string_view bytes, const UnpackLimits& limits = {});

    ZipDirectory(ZipDirectory&&) noexcept;
    ZipDirectory& operator=(ZipDirectory&&) noexcept;
    ~ZipDirectory();

    // How many members the archive holds, folders included.
    std::size_t Count() const;

    // Member k's name as the archive stores it (folders end in "/"); k below Count().
    std::string Name(std::size_t k) const;

    // Reads member k whole into bytes (replacing what they held), which may hold at most
    // maxBytes: more is refused ("unpacks to more than ...", TooLarge) before any more memory
    // is taken. Fails as ZipMember::Read does; every text is led by the member's name, shown
    // with PrintableText.
    Fault Read(std::size_t k, std::string& bytes, std::size_t maxBytes);

  private:
    struct State;
    explicit ZipDirectory(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
