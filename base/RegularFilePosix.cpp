#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "ByteCount.h"
#include "SystemReason.h"

// O_NONBLOCK makes the open of a pipe or device return at once instead of waiting for its
// other end; it changes nothing for a regular file, whose reads never wait. fstat then asks
// the open file itself, so the file checked is the file read. (A stat before the open would
// leave a moment in which a pipe could take the file's place, and the open would wait.)

namespace {

Fault Unreadable(FaultKind kind, std::string text, int error = 0) {
    Fault fault = MakeFault(kind, std::move(text));
    // The system's reason as a code too, so that a front can word it in its own language.
    if (error != 0) fault.system = std::error_code(error, std::generic_category());
    return fault;
}

std::string Reason(int error) {
    return SystemReason(std::error_code(error, std::generic_category()));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

Fault TooLarge(uint64_t maxBytes) {
    return Unreadable(FaultKind::TooLarge, "larger than " + ByteCount(maxBytes));
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return Unreadable(FaultKind::CannotOpen, "cannot open: " + Reason(error), error);
    }
    const Descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        return Unreadable(FaultKind::CannotRead, "cannot read: " + Reason(error), error);
    }
    if (!S_ISREG(status.st_mode)) return Unreadable(FaultKind::CannotOpen, "not a regular file");
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > maxBytes)
        return TooLarge(maxBytes);

    // The size is what the file held when asked; it may grow or shrink while read, so the
    // read goes on to its end, and a byte past the limit tells that the limit was passed. The
    // one byte more than the size lets the read that finds the end need no growing.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) return TooLarge(maxBytes);
            bytes.resize(static_cast<std::size_t>(
                std::min<uint64_t>(std::max<uint64_t>(2 * uint64_t{got}, 4096), maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            return Unreadable(FaultKind::CannotRead, "cannot read: " + Reason(error), error);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}
