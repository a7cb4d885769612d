/*
 * Counts the processors in the calling thread's affinity mask, else asks the standard library.
 */
#include "Processors.h"

#include <sched.h>

#include <thread>

int UsableProcessors() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    // Fails with EINVAL where the kernel's mask is larger than cpu_set_t.
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
        const int count = CPU_COUNT(&usable);
        if (count > 0) return count;
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}
