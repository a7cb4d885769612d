/*
 * Takes the standard library's count, which is 0 when it cannot tell.
 */
#include "Processors.h"

#include <thread>

int UsableProcessors() {
    return static_cast<int>(std::thread::hardware_concurrency());
}
