#pragma once

#include <string>
#include <vector>

// How often each of some files is opened for reading, as the system itself tells it (Linux's
// inotify), so that a test sees every open of the process or of any other. An open for
// writing (a pipe's feeder) does not count once it is closed.
//
// The system merges an event into the one before it when both are the same (the same file,
// the same event) and the first has not been read yet, so two opens or two closes in a row
// are one event. The reads between them (an open is made to read) are events too, and keep
// an open from following an open, a close from following a close, unless a file is opened
// twice and not read in between and closed twice in a row: each file's count is the larger
// of its opens (less those for writing) and its closes after reading.
class ReadOpenCount {
  public:
    // Starts counting for paths (each must exist; the test fails otherwise).
    explicit ReadOpenCount(const std::vector<std::string>& paths);
    ~ReadOpenCount();
    ReadOpenCount(const ReadOpenCount&) = delete;
    ReadOpenCount& operator=(const ReadOpenCount&) = delete;

    // The read-only opens closed since the count began or since the last Take, one number for
    // each path in the order given (paths that name one file each show all of its opens).
    std::vector<int> Take();

  private:
    int fd_ = -1;
    std::vector<int> watches_;  // the watch of each path
};
