#include "FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The process's umask. Linux reports it in /proc/self/status; elsewhere it can only be read
// by setting it and setting it straight back, which another thread creating a file in that
// instant would notice, so that is the last resort.
mode_t CurrentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "Umask:", 6) != 0) continue;
            const char* p = line + 6;
            while (*p == ' ' || *p == '\t') ++p;
            unsigned mask = 0;
            const char* end = p + std::strcspn(p, "\n");
            if (std::from_chars(p, end, mask, 8).ec == std::errc()) {
                std::fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        std::fclose(status);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

FileReplacement::~FileReplacement() {
    Abandon();
}

bool FileReplacement::Open(const std::string& path) {
    Abandon();
    if (path.empty()) return false;

    std::string target = path;
    struct stat linkStatus {};
    if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        // Replace what the link points to, as writing through it would, and keep the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) return false;
        target = resolved;
    }

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return false;
        // The rename would replace a file that may not be written; refuse as opening it
        // would.
        if (::access(target.c_str(), W_OK) != 0) return false;
        mode = status.st_mode & 07777;
    }

    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;  // "folder/" names no file

    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return false;
    temporary_.assign(buffer.data());
    fd_ = fd;
    destination_ = target;
    if (::fchmod(fd_, mode) != 0) {
        Abandon();
        return false;
    }
    return true;
}

bool FileReplacement::Commit() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void FileReplacement::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
