#include "NewFile.h"

#include <new>
#include <system_error>

#include "FileReplacement.h"

namespace {

Fault CannotWrite(const std::string& path, std::error_code error) {
    if (error == std::errc::not_enough_memory) {
        return MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory", path);
    }
    return SystemFault(FaultKind::CannotWrite, "cannot write", error, path);
}

}  // namespace

Result<uint64_t> WriteNewFile(const std::string& path,
                              const std::function<Fault(OutputBuffer& out)>& encode,
                              Progress* progress, uint64_t expectedBytes) {
    try {
        if (progress && !progress->Advance(0.0)) return CancelledFault();
        FileReplacement file;
        if (!file.Open(path)) return CannotWrite(path, file.Error());
        OutputBuffer out(file);
        out.ReportTo(progress, expectedBytes);
        Fault fault = encode(out);
        // The file's destructor removes the temporary file unless it was committed.
        if (out.Stopped()) return CancelledFault();
        if (fault) return fault;
        if (!out.Flush()) return out.Stopped() ? CancelledFault() : CannotWrite(path, file.Error());
        if (!file.Commit()) return CannotWrite(path, file.Error());
        return out.Taken();
    } catch (const std::bad_alloc&) {
        // The one way a lack of memory ends a write, whatever needed it: the temporary file
        // is already removed and the destination untouched.
        return MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory", path);
    }
}
