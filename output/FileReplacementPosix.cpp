#include "FileReplacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "WriteBack.h"

namespace {

// The temporary files that a signal must remove. The handler may only make
// async-signal-safe calls, so each path is kept in a fixed buffer, claimed and released
// through a lock-free flag.
struct GuardSlot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");
constexpr int kGuardSlots = 8;
GuardSlot guardSlots[kGuardSlots];

constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    for (GuardSlot& slot : guardSlots) {
        if (slot.armed.load()) ::unlink(slot.path);
    }
    // The handler was installed with SA_RESETHAND: the default action is back in place, and
    // the signal raised again ends the process as it would have without us once this returns.
    ::raise(signalNumber);
}

// Installs the handler for each guarded signal whose action is still the default; an ignored
// signal does not end the process, and another handler is its owner's.
void InstallSignalGuardNow() {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kGuardedSignals) sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : kGuardedSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0) continue;
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// Once per process, the first time a temporary file is made.
void InstallSignalGuard() {
    static const bool installed = [] {
        InstallSignalGuardNow();
        return true;
    }();
    (void)installed;
}

// Holds the guarded signals back for its lifetime, so that a temporary file is never made
// or renamed without its slot saying so.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : kGuardedSignals) sigaddset(&held, signalNumber);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// Claims a slot for path; -1 when every slot is taken or the path does not fit (the file
// is then merely not removed by a signal).
int ArmGuard(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int k = 0; k < kGuardSlots; ++k) {
        bool expected = false;
        if (!guardSlots[k].claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(guardSlots[k].path, path.c_str(), path.size() + 1);
        guardSlots[k].armed.store(true);
        return k;
    }
    return -1;
}

void DisarmGuard(int& slot) {
    if (slot < 0) return;
    guardSlots[slot].armed.store(false);
    guardSlots[slot].claimed.store(false);
    slot = -1;
}

// Six letters or digits that differ between processes and between calls.
void FillUniqueSuffix(char* out) {
    static std::atomic<uint64_t> counter{0};
    uint64_t bits =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 29;
    bits *= 0xBF58476D1CE4E5B9ull;
    bits ^= bits >> 32;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int k = 0; k < 6; ++k) {
        out[k] = kLetters[bits % 62];
        bits /= 62;
    }
}

// The longest name the folder takes.
std::size_t LongestName(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

// "." + name + "." + six characters, with name cut (at a character boundary) so that the
// whole never exceeds longest.
std::string TemporaryName(const std::string& name, std::size_t longest) {
    constexpr std::size_t kAdded = 8;
    std::size_t kept = name.size();
    if (longest < kAdded + 1) {
        kept = 0;
    } else if (kept > longest - kAdded) {
        kept = longest - kAdded;
        while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    }
    return "." + name.substr(0, kept) + ".XXXXXX";
}

// How many bytes of a replacement are written between two requests to start writing them
// back: a few requests a second, each over many pages.
constexpr uint64_t kWriteBackStep = uint64_t{8} << 20;

std::error_code LastSystemError() {
    return std::error_code(errno, std::generic_category());
}

}  // namespace

FileReplacement::~FileReplacement() {
    Abandon();
}

bool FileReplacement::Open(const std::string& path) {
    Abandon();
    error_.clear();
    writeBack_ = false;
    if (path.empty()) {
        error_ = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }

    // A pipe or a device is written into, never replaced by a regular file. stat follows a
    // link, so a link to one is written through as well.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error_ = std::make_error_code(std::errc::is_a_directory);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                error_ = LastSystemError();
                return false;
            }
            handle_ = fd;
            destination_ = path;
            return true;
        }
    }

    std::string target = path;
    struct stat linkStatus {};
    if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        // Replace what the link points to, as writing through it would, and keep the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            error_ = LastSystemError();
            return false;
        }
        target = resolved;
    }

    bool replacing = false;
    mode_t mode = 0;
    if (::stat(target.c_str(), &status) == 0) {
        // The rename would replace a file that may not be written; refuse as opening it
        // would.
        if (::access(target.c_str(), W_OK) != 0) {
            error_ = LastSystemError();
            return false;
        }
        replacing = true;
        mode = status.st_mode & 07777;
    }

    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {  // "folder/" names no file
        error_ = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    std::string temporary = folder + "/" + TemporaryName(name, LongestName(folder));
    char* const suffix = &temporary[temporary.size() - 6];

    InstallSignalGuard();
    const SignalsHeld held;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        FillUniqueSuffix(suffix);
        // 0666: the kernel applies the umask, as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error_ = LastSystemError();
        return false;
    }
    // Swapped, not copied: no memory is taken once the file exists, so a failure to get some
    // cannot leave a temporary file that nothing removes.
    handle_ = fd;
    temporary_.swap(temporary);
    destination_.swap(target);
    guard_ = ArmGuard(temporary_);
    // A file renamed over another is written to disk at the rename by some file systems
    // (ext4 does, so that a crash cannot leave an empty file in the old one's place): the
    // writing back is started as the bytes come instead, in the thread that writes them, so
    // that the rename does not do it all at once at the end. Replacing the files of the
    // 999 x 999 mesh file on ext4 (138 MB of VRML, a 56 MB glb, a 100 MB solid), the whole
    // conversion takes 0.88 to 0.91 times as long as without (medians of 25 alternated pairs
    // on two cores). A new file is left to the system's own schedule.
    writeBack_ = replacing;
    written_ = 0;
    writtenBack_ = 0;
    if (replacing && ::fchmod(fd, mode) != 0) {
        error_ = LastSystemError();
        Abandon();
        return false;
    }
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    const int fd = static_cast<int>(handle_);
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = LastSystemError();
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        written_ += static_cast<uint64_t>(written);
    }
    if (writeBack_ && written_ - writtenBack_ >= kWriteBackStep) {
        StartWriteBack(fd, writtenBack_, written_ - writtenBack_);
        writtenBack_ = written_;
    }
    return true;
}

bool FileReplacement::Seek(uint64_t offset) {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        error_ = offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())
                     ? std::make_error_code(std::errc::file_too_large)
                     : LastSystemError();
        return false;
    }
    return true;
}

bool FileReplacement::Commit() {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    if (temporary_.empty()) {
        if (::close(fd) == 0) return true;
        error_ = LastSystemError();
        return false;
    }
    const SignalsHeld held;
    const bool committed =
        ::close(fd) == 0 && ::rename(temporary_.c_str(), destination_.c_str()) == 0;
    if (!committed) {
        error_ = LastSystemError();
        ::unlink(temporary_.c_str());
    }
    DisarmGuard(guard_);
    temporary_.clear();
    return committed;
}

void FileReplacement::Abandon() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    DisarmGuard(guard_);
}
