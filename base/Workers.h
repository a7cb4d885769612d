#pragma once

#include <cstdint>
#include <functional>

// Work shared among threads: a long step (preparing a mesh, encoding a document) split into
// parts that each give the same result on whichever thread does them, so that what the step
// makes never depends on how many threads there are or how they were scheduled.

// The most threads a step shares its work among.
constexpr int kMaxWorkers = 16;

// The number of threads a step may share its work among: the processors the process may run on
// (UsableProcessors), at least 1 (a system may report none) and at most kMaxWorkers.
int WorkerCount();

// Calls work(part) once for every part in [0, parts), spread over up to workers threads (the
// calling one among them), and returns once every call has returned. Parts are taken in
// rising order, each by the first thread free. With workers <= 1 or fewer than two parts every
// call is made on the calling thread, in order, and no thread is started. A call that throws
// stops the handing out of further parts; once every thread has ended, the first exception
// is rethrown here. A thread that cannot be started leaves its share to the others.
void ForEachPart(int64_t parts, int workers, const std::function<void(int64_t part)>& work);
