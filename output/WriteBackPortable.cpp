/*
 * Provides a StartWriteBack that ignores its arguments and does nothing.
 */
#include "WriteBack.h"

void StartWriteBack(int, uint64_t, uint64_t) {}
