#pragma once

#include "Progress.h"

// The load's progress is the one Progress of every long step; this name goes once nothing
// uses it.
using LoadProgress = Progress;
