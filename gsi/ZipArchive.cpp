#include "ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Room taken ahead for a member of the size its directory entry states: enough for any tile
// of the downloads, but not so much that a few bytes of archive claiming a huge member make
// the reader take that memory before a byte of it has been unpacked.
constexpr zip_uint64_t kMostReservedBytes = zip_uint64_t{64} << 20;

// The member's bytes, read until its end (the size the directory states is not trusted).
std::string Unpack(zip_t* archive, zip_uint64_t index, std::vector<char>& contents) {
    const std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) return zip_strerror(archive);
    contents.clear();
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        contents.reserve(static_cast<std::size_t>(std::min(stat.size, kMostReservedBytes)));
    }
    constexpr std::size_t kPiece = 1 << 20;
    for (;;) {
        const std::size_t used = contents.size();
        if (used > kMaxZipMemberBytes) return "unpacks to more than 1 GiB";
        contents.resize(used + kPiece);
        const zip_int64_t got = zip_fread(file.get(), contents.data() + used, kPiece);
        if (got < 0) {
            contents.resize(used);
            return zip_file_strerror(file.get());
        }
        contents.resize(used + static_cast<std::size_t>(got));
        if (got == 0) return {};
    }
}

}  // namespace

std::string ForEachZipFile(
    std::string_view bytes,
    const std::function<std::string(const std::string& name, std::string_view contents)>& visit) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return "not a readable zip archive (" + text + ")";
    }
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return "not a readable zip archive (" + text + ")";
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<char> contents;
    for (zip_int64_t k = 0; k < count; ++k) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(k);
        const char* rawName = zip_get_name(archive.get(), index, 0);
        const std::string name = rawName ? rawName : "(member " + std::to_string(k + 1) + ")";
        if (!name.empty() && name.back() == '/') continue;
        const std::string fault = Unpack(archive.get(), index, contents);
        if (!fault.empty()) return name + ": " + fault;
        std::string stop = visit(name, std::string_view(contents.data(), contents.size()));
        if (!stop.empty()) return stop;
    }
    return {};
}
