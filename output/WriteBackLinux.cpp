#include "WriteBack.h"

#include <fcntl.h>

void StartWriteBack(int fd, uint64_t offset, uint64_t length) {
    // Only a hint: a failure (a pipe, a file system without it) changes nothing written.
    (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                            SYNC_FILE_RANGE_WRITE);
}
