#include "ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ByteCount.h"
#include "ContentKind.h"
#include "PrintableText.h"

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Bytes unpacked between two reports of the members done.
constexpr uint64_t kReportBytes = uint64_t{4} << 20;

// What one walk has used of its limits so far.
struct WalkState {
    const UnpackLimits& limits;
    const ZipDocumentVisitor* visit;  // null when members are read by a directory
    uint64_t unpacked = 0;            // bytes unpacked from every member so far
    uint64_t held = 0;                // bytes of inner archives held in memory now
    uint64_t reported = 0;            // unpacked bytes at the last report of progress
};

// Room taken ahead for bytes a member's directory entry says it holds, when they are no more
// than the member's packed bytes could plausibly give (16 to 1 already beats most XML): so a
// real document or archive is read into memory taken once, while a few bytes claiming a huge
// member take no more memory ahead than a real document could.
constexpr uint64_t kPlausibleRatio = 16;

class Member final : public ZipMember {
  public:
    Member(zip_file_t* file, std::string path, uint64_t packed, uint64_t stated, WalkState& walk,
           ProgressSpan& progress)
        : file_(file),
          path_(std::move(path)),
          packed_(packed),
          stated_(stated),
          walk_(walk),
          progress_(progress) {}

    const std::string& Path() const override { return path_; }
    Result<std::size_t> Read(char* buffer, std::size_t count) override;
    Fault ReadRest(std::string& bytes, std::size_t maxBytes) override;
    ::Progress& Progress() override { return progress_; }

    // Reads the first count bytes (fewer if the member is shorter), which the next reads hand
    // out again.
    Fault ReadHead(std::size_t count);
    const std::string& Head() const { return head_; }
    // Reads onto bytes until the member's end or until bytes holds more than maxBytes (then
    // over is set); every limit of the walk applies.
    Fault ReadUpTo(std::string& bytes, uint64_t maxBytes, bool& over);

  private:
    Result<std::size_t> Unpack(char* buffer, std::size_t count);

    std::unique_ptr<zip_file_t, FileCloser> file_;
    std::string path_;
    uint64_t packed_;  // its packed size, at most the archive's
    uint64_t stated_;  // the unpacked size its directory entry states (not trusted)
    WalkState& walk_;
    ProgressSpan& progress_;
    uint64_t unpacked_ = 0;
    std::string head_;          // the first bytes, read to tell the member's kind
    std::size_t headRead_ = 0;  // how many of them a reader has taken again
};

Result<std::size_t> Member::Unpack(char* buffer, std::size_t count) {
    // In pieces, the limits checked after each: however much a reader asks for at once, no more
    // than a piece is unpacked past a limit.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const UnpackLimits& limits = walk_.limits;
    std::size_t got = 0;
    while (got < count) {
        const std::size_t want = std::min(count - got, kPiece);
        const zip_int64_t piece = zip_fread(file_.get(), buffer + got, want);
        if (piece < 0) return MakeFault(FaultKind::BadContent, zip_file_strerror(file_.get()));
        got += static_cast<std::size_t>(piece);
        unpacked_ += static_cast<uint64_t>(piece);
        walk_.unpacked += static_cast<uint64_t>(piece);
        if (walk_.unpacked > limits.totalBytes) {
            return MakeFault(FaultKind::TooLarge, "the input unpacks to more than " +
                                                      ByteCount(limits.totalBytes) + " in all");
        }
        // packed_ * maxRatio cannot overflow: packed_ is at most an archive held in memory.
        if (unpacked_ > limits.ratioFreeBytes && unpacked_ > packed_ * limits.maxRatio) {
            return MakeFault(FaultKind::TooLarge, "unpacks to more than " +
                                                      std::to_string(limits.maxRatio) +
                                                      " times its packed " + ByteCount(packed_) +
                                                      ", which no deflated document does");
        }
        // Only a read that finds the end checks the member's checksum: read until one does.
        if (piece == 0) break;
    }
    return got;
}

Fault Member::ReadHead(std::size_t count) {
    head_.resize(count);
    const Result<std::size_t> got = Unpack(head_.data(), count);
    if (!got) return got.Failure();
    head_.resize(got.Value());
    return {};
}

Result<std::size_t> Member::Read(char* buffer, std::size_t count) {
    const std::size_t replayed = std::min(count, head_.size() - headRead_);
    std::copy_n(head_.data() + headRead_, replayed, buffer);
    headRead_ += replayed;
    if (replayed == count) return count;
    const Result<std::size_t> got = Unpack(buffer + replayed, count - replayed);
    if (!got) return got;
    return replayed + got.Value();
}

Fault Member::ReadUpTo(std::string& bytes, uint64_t maxBytes, bool& over) {
    over = false;
    const uint64_t plausible = std::max(walk_.limits.ratioFreeBytes, packed_ * kPlausibleRatio);
    const uint64_t ahead = std::min({stated_, maxBytes, plausible});
    if (ahead > bytes.size()) bytes.reserve(static_cast<std::size_t>(ahead) + 1);
    constexpr std::size_t kPiece = 1 << 20;
    for (;;) {
        const std::size_t used = bytes.size();
        // One byte past the limit tells a member that ends exactly there from a longer one.
        const uint64_t room = maxBytes + 1 - std::min<uint64_t>(used, maxBytes + 1);
        if (room == 0) {
            over = true;
            return {};
        }
        // Into the room taken ahead first, so that a small member takes no more.
        const std::size_t free = bytes.capacity() - used;
        const std::size_t want = static_cast<std::size_t>(
            std::min<uint64_t>(free > 0 ? std::min(free, kPiece) : kPiece, room));
        if (used + want > bytes.capacity()) {
            // Doubling, but never past the limit: a member that stops there took no more.
            const uint64_t doubled =
                std::max<uint64_t>(2 * uint64_t{bytes.capacity()}, used + want);
            bytes.reserve(static_cast<std::size_t>(std::min(doubled, maxBytes + 1)));
        }
        bytes.resize(used + want);
        const Result<std::size_t> got = Read(bytes.data() + used, want);
        if (!got) {
            bytes.resize(used);
            return got.Failure();
        }
        bytes.resize(used + got.Value());
        if (got.Value() < want) return {};
    }
}

Fault Member::ReadRest(std::string& bytes, std::size_t maxBytes) {
    bool over = false;
    Fault fault = ReadUpTo(bytes, maxBytes, over);
    if (!fault && over)
        fault = MakeFault(FaultKind::TooLarge, "unpacks to more than " + ByteCount(maxBytes));
    return fault;
}

// The fault with the member's path before its text.
Fault AtMember(const std::string& path, Fault fault) {
    fault.text = path + ": " + fault.text;
    return fault;
}

Fault Walk(std::string_view bytes, const std::string& outerPath, int depth, WalkState& walk,
           ProgressSpan& progress);

// Walks one member: a document is handed to the visitor, an archive walked in its place.
Fault WalkMember(zip_t* archive, zip_uint64_t index, const std::string& path, uint64_t archiveBytes,
                 int depth, WalkState& walk, ProgressSpan& progress) {
    std::unique_ptr<zip_file_t, FileCloser> opened(zip_fopen_index(archive, index, 0));
    if (!opened) return AtMember(path, MakeFault(FaultKind::BadContent, zip_strerror(archive)));
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive, index, 0, &stat);
    const uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0
                                ? std::min<uint64_t>(stat.comp_size, archiveBytes)
                                : archiveBytes;
    const uint64_t stated = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    Member member(opened.release(), path, packed, stated, walk, progress);
    if (Fault fault = member.ReadHead(kContentKindBytes)) return AtMember(path, std::move(fault));
    switch (ContentKindOf(member.Head())) {
        case ContentKind::Xml: {
            Fault fault = (*walk.visit)(member);
            return fault ? AtMember(path, std::move(fault)) : Fault{};
        }
        case ContentKind::Zip: {
            if (depth + 1 >= walk.limits.maxDepth) {
                return AtMember(
                    path, MakeFault(FaultKind::TooLarge, "zip archives nested more than " +
                                                             std::to_string(walk.limits.maxDepth) +
                                                             " deep"));
            }
            const uint64_t room =
                walk.limits.heldZipBytes - std::min(walk.held, walk.limits.heldZipBytes);
            std::string inner;
            bool over = false;
            if (Fault fault = member.ReadUpTo(inner, room, over))
                return AtMember(path, std::move(fault));
            if (over) {
                return AtMember(path,
                                MakeFault(FaultKind::TooLarge,
                                          "zip archives inside the input unpack to more than " +
                                              ByteCount(walk.limits.heldZipBytes) + " at once"));
            }
            walk.held += inner.size();
            Fault fault = Walk(inner, path, depth + 1, walk, progress);
            walk.held -= inner.size();
            return fault;
        }
        case ContentKind::Tiff:
        case ContentKind::Other:
            break;
    }
    return {};
}

// The packed bytes of each member of archive (0 for folders and members without a stated
// size), by which the members share the archive's progress.
std::vector<uint64_t> PackedSizes(zip_t* archive, zip_int64_t count) {
    std::vector<uint64_t> sizes(static_cast<std::size_t>(count));
    for (zip_int64_t k = 0; k < count; ++k) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(k), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_COMP_SIZE) != 0) {
            sizes[static_cast<std::size_t>(k)] = stat.comp_size;
        }
    }
    return sizes;
}

uint64_t LittleEndian(std::string_view bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

// How many members the directory of the archive in bytes holds, counted up to most + 1 by
// walking its entries (never trusting the end record's count, which wraps at 65536 and which
// libzip does not trust either): read before libzip reads the directory, which takes memory
// for every member. Fewer when the directory is not where the end record puts it, which
// libzip then judges itself.
uint64_t CountMembers(std::string_view bytes, uint64_t most) {
    constexpr std::size_t kEndBytes = 22;
    if (bytes.size() < kEndBytes) return 0;
    // The end record ends the archive but for a comment of at most 65535 bytes.
    const std::size_t lowest =
        bytes.size() - kEndBytes - std::min<std::size_t>(bytes.size() - kEndBytes, 65535);
    std::size_t end = bytes.size() - kEndBytes;
    while (bytes.compare(end, 4, "PK\x05\x06") != 0) {
        if (end == lowest) return 0;
        --end;
    }
    uint64_t size = LittleEndian(bytes, end + 12, 4);
    // The directory ends where the end record (or the zip64 one before it) begins, whatever
    // offset it states: bytes before the archive (a self-extracting program) move it.
    uint64_t directoryEnd = end;
    constexpr std::size_t kLocatorBytes = 20;
    if (end >= kLocatorBytes && bytes.compare(end - kLocatorBytes, 4, "PK\x06\x07") == 0) {
        const uint64_t record = LittleEndian(bytes, end - kLocatorBytes + 8, 8);
        if (bytes.size() >= 56 && record <= bytes.size() - 56 &&
            bytes.compare(static_cast<std::size_t>(record), 4, "PK\x06\x06") == 0) {
            size = LittleEndian(bytes, static_cast<std::size_t>(record) + 40, 8);
            directoryEnd = end - kLocatorBytes;
        }
    }
    if (size > directoryEnd) return 0;
    uint64_t members = 0;
    constexpr std::size_t kEntryBytes = 46;
    for (uint64_t at = directoryEnd - size; at + kEntryBytes <= directoryEnd && members <= most;
         ++members) {
        const std::size_t entry = static_cast<std::size_t>(at);
        if (bytes.compare(entry, 4, "PK\x01\x02") != 0) break;
        at += kEntryBytes + LittleEndian(bytes, entry + 28, 2) +
              LittleEndian(bytes, entry + 30, 2) + LittleEndian(bytes, entry + 32, 2);
    }
    return members;
}

// The archive in bytes opened for reading, or why it cannot be: outerPath leads the text of
// an archive inside the input.
Result<std::unique_ptr<zip_t, ArchiveCloser>> OpenArchive(std::string_view bytes,
                                                          const UnpackLimits& limits,
                                                          const std::string& outerPath) {
    auto at = [&outerPath](Fault fault) {
        return outerPath.empty() ? fault : AtMember(outerPath, std::move(fault));
    };
    if (CountMembers(bytes, limits.maxMembers) > limits.maxMembers) {
        return at(MakeFault(FaultKind::TooLarge, "holds more than " +
                                                     std::to_string(limits.maxMembers) +
                                                     " members, more than any download"));
    }
    auto unreadable = [&at](zip_error_t& error) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return at(MakeFault(FaultKind::BadContent, "not a readable zip archive (" + text + ")"));
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return unreadable(error);
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        return unreadable(error);
    }
    zip_error_fini(&error);
    return archive;
}

Fault Walk(std::string_view bytes, const std::string& outerPath, int depth, WalkState& walk,
           ProgressSpan& progress) {
    Result<std::unique_ptr<zip_t, ArchiveCloser>> archive =
        OpenArchive(bytes, walk.limits, outerPath);
    if (!archive) return archive.Failure();
    const zip_int64_t count = zip_get_num_entries(archive->get(), 0);
    const std::vector<uint64_t> packed = PackedSizes(archive->get(), count);
    double total = 0;
    for (uint64_t size : packed) total += static_cast<double>(size);
    double done = 0;
    for (zip_int64_t k = 0; k < count; ++k) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(k);
        const double from = total > 0 ? done / total : 0.0;
        done += static_cast<double>(packed[static_cast<std::size_t>(k)]);
        const double to = total > 0 ? done / total : 0.0;
        const char* rawName = zip_get_name(archive->get(), index, 0);
        const std::string name = rawName ? rawName : "(member " + std::to_string(k + 1) + ")";
        if (!name.empty() && name.back() == '/') continue;
        const std::string shown = PrintableText(name);
        const std::string path = outerPath.empty() ? shown : outerPath + ": " + shown;
        ProgressSpan member = progress.Part(from, to);
        if (Fault fault =
                WalkMember(archive->get(), index, path, bytes.size(), depth, walk, member))
            return fault;
        // The members done, every few MB unpacked: a report per small document would cost
        // more than it tells.
        if (walk.unpacked - walk.reported >= kReportBytes || k + 1 == count) {
            walk.reported = walk.unpacked;
            if (!progress.Advance(to)) return CancelledFault();
        }
    }
    return {};
}

}  // namespace

Fault WalkZipArchive(std::string_view bytes, const UnpackLimits& limits,
                     const ZipDocumentVisitor& visit, Progress* progress) {
    WalkState walk{limits, &visit};
    ProgressSpan whole(progress, 0.0, 1.0);
    return Walk(bytes, {}, 0, walk, whole);
}

struct ZipDirectory::State {
    State(std::string_view held, const UnpackLimits& given) : bytes(held), limits(given) {}
    std::string_view bytes;
    UnpackLimits limits;
    WalkState walk{limits, nullptr};
    std::unique_ptr<zip_t, ArchiveCloser> archive;
};

ZipDirectory::ZipDirectory(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipDirectory::ZipDirectory(ZipDirectory&&) noexcept = default;
ZipDirectory& ZipDirectory::operator=(ZipDirectory&&) noexcept = default;
ZipDirectory::~ZipDirectory() = default;

Result<ZipDirectory> ZipDirectory::Open(std::string_view bytes, const UnpackLimits& limits) {
    auto state = std::make_unique<State>(bytes, limits);
    Result<std::unique_ptr<zip_t, ArchiveCloser>> archive = OpenArchive(bytes, limits, {});
    if (!archive) return archive.Failure();
    state->archive = std::move(archive.Value());
    return ZipDirectory(std::move(state));
}

std::size_t ZipDirectory::Count() const {
    const zip_int64_t count = zip_get_num_entries(state_->archive.get(), 0);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string ZipDirectory::Name(std::size_t k) const {
    const char* name = zip_get_name(state_->archive.get(), k, 0);
    return name ? name : std::string();
}

Fault ZipDirectory::Read(std::size_t k, std::string& bytes, std::size_t maxBytes) {
    zip_t* archive = state_->archive.get();
    const std::string path = PrintableText(Name(k));
    std::unique_ptr<zip_file_t, FileCloser> opened(zip_fopen_index(archive, k, 0));
    if (!opened) return AtMember(path, MakeFault(FaultKind::BadContent, zip_strerror(archive)));
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive, k, 0, &stat);
    const uint64_t archiveBytes = state_->bytes.size();
    const uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0
                                ? std::min<uint64_t>(stat.comp_size, archiveBytes)
                                : archiveBytes;
    const uint64_t stated = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    ProgressSpan silent(nullptr, 0.0, 1.0);
    Member member(opened.release(), path, packed, stated, state_->walk, silent);
    bytes.clear();
    Fault fault = member.ReadRest(bytes, maxBytes);
    return fault ? AtMember(path, std::move(fault)) : Fault{};
}
