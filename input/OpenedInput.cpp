#include "OpenedInput.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "ByteCount.h"

namespace {

// Bytes of an input of known size read between two reports of progress.
constexpr std::size_t kReportBytes = std::size_t{4} << 20;

Fault CannotOpen(const std::string& path, int error) {
    return SystemFault(FaultKind::CannotOpen, "cannot open",
                       std::error_code(error, std::generic_category()), path);
}

Fault CannotRead(const std::string& path) {
    return SystemFault(FaultKind::CannotRead, "cannot read",
                       std::error_code(errno ? errno : EIO, std::generic_category()), path);
}

}  // namespace

Result<OpenedInput> OpenedInput::Open(const std::string& path) {
    OpenedInput input;
    input.path_ = path;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        input.folder_ = true;
        return input;
    }
    errno = 0;
    input.file_.reset(std::fopen(path.c_str(), "rb"));
    if (!input.file_) return CannotOpen(path, errno);
    input.readAgain_ = std::filesystem::is_regular_file(status);
    if (input.readAgain_) {
        const uintmax_t size = std::filesystem::file_size(path, error);
        input.size_ = error ? 0 : static_cast<uint64_t>(size);
    }
    if (Fault fault = input.ReadMore(input.head_, kHeadBytes)) return fault;
    return input;
}

Fault OpenedInput::ReadMore(std::string& bytes, std::size_t count) {
    const std::size_t used = bytes.size();
    bytes.resize(used + count);
    errno = 0;
    const std::size_t got = std::fread(bytes.data() + used, 1, count, file_.get());
    bytes.resize(used + got);
    if (got < count && std::ferror(file_.get())) return CannotRead(path_);
    return {};
}

Fault OpenedInput::ReadRest(std::string& bytes, Progress& progress) {
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t reported = bytes.size();
    std::size_t before = 0;
    // A file of known size in one block, not copied as it grows (100 DEM1A documents into a
    // glb on two processors: 1.03 s growing, 0.88 s in one block).
    if (size_ > bytes.size()) {
        bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(size_, kMaxInputBytes)) + kPiece);
    }
    do {
        if (bytes.size() > kMaxInputBytes) {
            return MakeFault(FaultKind::TooLarge, "larger than " + ByteCount(kMaxInputBytes),
                             path_);
        }
        before = bytes.size();
        if (Fault fault = ReadMore(bytes, kPiece)) return fault;
        // Every few MB; a pipe, whose end is not known, after every piece, so that a slow
        // one still hears a request to stop.
        if (size_ == 0 || bytes.size() - reported >= kReportBytes) {
            reported = bytes.size();
            const double part = size_ == 0 ? 0.0 : static_cast<double>(bytes.size()) / size_;
            if (!progress.Advance(part)) return CancelledFault();
        }
    } while (bytes.size() - before == kPiece);
    return {};
}

Fault OpenedInput::Rewind() {
    if (!readAgain_) return MakeFault(FaultKind::CannotRead, "cannot be read again", path_);
    if (!file_) {
        errno = 0;
        file_.reset(std::fopen(path_.c_str(), "rb"));
        if (!file_) return CannotOpen(path_, errno);
        return {};
    }
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) return CannotRead(path_);
    return {};
}

void OpenedInput::Close() {
    file_.reset();
}
