/*
 * Connects libzip to an OutputBuffer on one side and to the members' readers on the other, through
 * two callback sources. WriteZip opens an empty archive on ArchiveCommand and adds a MemberCommand
 * source for each member. Nothing is compressed until zip_close, which pulls the members' bytes
 * and writes the archive. The callbacks' states live in WriteZip and must outlast the archive.
 */
#include "ZipPackage.h"

#include <zip.h>

#include <memory>

namespace {

// 1 January 2000, 00:00, as a zip's date and time fields hold it.
constexpr zip_uint16_t kDosTime = 0;
// Years since 1980 from bit 9, the month from bit 5, then the day: 10240 + 32 + 1 = 10273.
constexpr zip_uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;

// The archive's own bytes: written into the buffer, where libzip moves back to complete a
// member's header once its sizes are known.
struct ArchiveSink {
    OutputBuffer* out = nullptr;
    zip_error_t error;
};

// Keeps the code for libzip, which asks for it with ZIP_SOURCE_ERROR after seeing the -1.
zip_int64_t Fail(zip_error_t& error, int code) {
    zip_error_set(&error, code, 0);
    return -1;
}

// The archive's side: libzip calls this for each operation on the file it believes it is writing.
// A command answered here must also be listed under ZIP_SOURCE_SUPPORTS.
zip_int64_t ArchiveCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    ArchiveSink& sink = *static_cast<ArchiveSink*>(state);
    OutputBuffer& out = *sink.out;
    switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE,
                ZIP_SOURCE_SUPPORTS, -1);
        // The archive there before is empty: a new file.
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) return Fail(sink.error, ZIP_ER_INVAL);
            zip_stat_t* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = 0;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        // Nothing to do: bytes go straight to out, so there is no temporary copy to commit, and a
        // rollback doesn't take back what was written. READ's 0 means the end of an empty file,
        // and FREE leaves the sink to WriteZip, which owns it.
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_BEGIN_WRITE:
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_WRITE:
            out.Append(std::string_view(static_cast<const char*>(data), length));
            // Asked after each write, so that libzip stops at the first failure rather than
            // compressing the rest.
            if (out.Failed()) return Fail(sink.error, ZIP_ER_WRITE);
            return static_cast<zip_int64_t>(length);
        case ZIP_SOURCE_SEEK_WRITE: {
            // Turns libzip's offset and origin into a place from the start; one outside the bytes
            // written so far is refused with sink.error already set.
            const zip_int64_t offset = zip_source_seek_compute_offset(out.Position(), out.Taken(),
                                                                      data, length, &sink.error);
            if (offset < 0) return -1;
            if (!out.MoveTo(static_cast<uint64_t>(offset))) return Fail(sink.error, ZIP_ER_SEEK);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(out.Position());
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&sink.error, data, length);
        default:
            return Fail(sink.error, ZIP_ER_OPNOTSUPP);
    }
}

// A member's bytes, pulled from its reader as libzip compresses them.
struct MemberSource {
    const PackedMember* member = nullptr;
    zip_error_t error;
};

// The members' side: it can be read but not moved in, as no seek is listed, so libzip takes the
// bytes strictly in order.
zip_int64_t MemberCommand(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    MemberSource& source = *static_cast<MemberSource*>(state);
    switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) return Fail(source.error, ZIP_ER_INVAL);
            zip_stat_t* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // Must equal what read gives in all, since libzip plans the member's header from it.
            stat->size = source.member->size;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        // Opening doesn't rewind the reader, so a member can be pulled through only once.
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_READ:
            // A count of 0 tells libzip that the member has ended.
            return static_cast<zip_int64_t>(
                source.member->read(static_cast<char*>(data), static_cast<std::size_t>(length)));
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source.error, data, length);
        default:
            return Fail(source.error, ZIP_ER_OPNOTSUPP);
    }
}

// Drops an archive that wasn't closed, without writing it: what each early return of WriteZip
// needs.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

Fault WriteZip(OutputBuffer& out, const std::vector<PackedMember>& members, int level) {
    ArchiveSink sink;
    sink.out = &out;
    zip_error_init(&sink.error);
    // Sized once and not resized after, because libzip keeps pointers to its elements.
    std::vector<MemberSource> sources(members.size());
    for (MemberSource& source : sources) zip_error_init(&source.error);
    const auto failure = [&](const char* words) -> Fault {
        // Stopped is asked before Failed, so a buffer that answers yes to both is reported as
        // cancelled. The empty fault for a failed buffer leaves the caller to ask out itself.
        if (out.Stopped()) return MakeFault(FaultKind::Cancelled, "cancelled");
        if (out.Failed()) return {};
        return MakeFault(FaultKind::CannotWrite, std::string("cannot write: ") + words);
    };
    // Each return once the errors are set up goes through here, so that they are released.
    const auto finish = [&](Fault fault) {
        zip_error_fini(&sink.error);
        for (MemberSource& source : sources) zip_error_fini(&source.error);
        return fault;
    };

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archiveSource = zip_source_function_create(ArchiveCommand, &sink, &error);
    if (!archiveSource) {
        // Made before zip_error_fini, since the words belong to the error.
        const Fault fault = failure(zip_error_strerror(&error));
        zip_error_fini(&error);
        return finish(fault);
    }
    // Declared after sink and sources, so it is destroyed before the states its callbacks use.
    std::unique_ptr<zip_t, ArchiveDiscard> archive(
        zip_open_from_source(archiveSource, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        // The source passes to the archive only when the opening succeeds; otherwise it is still
        // ours to free.
        zip_source_free(archiveSource);
        const Fault fault = failure(zip_error_strerror(&error));
        zip_error_fini(&error);
        return finish(fault);
    }
    zip_error_fini(&error);

    for (std::size_t k = 0; k < members.size(); ++k) {
        sources[k].member = &members[k];
        zip_source_t* source = zip_source_function(archive.get(), MemberCommand, &sources[k]);
        if (!source) return finish(failure(zip_strerror(archive.get())));
        const zip_int64_t index =
            zip_file_add(archive.get(), members[k].name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // As with the archive's source, a member's source is libzip's only once it has been
            // added.
            zip_source_free(source);
            return finish(failure(zip_strerror(archive.get())));
        }
        const zip_uint64_t at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive.get(), at, ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(level)) != 0 ||
            zip_file_set_dostime(archive.get(), at, kDosTime, kDosDate, 0) != 0) {
            return finish(failure(zip_strerror(archive.get())));
        }
    }
    // All the reading, deflating and writing happens in this call. When it fails the archive is
    // still open, and ArchiveDiscard frees it.
    if (zip_close(archive.get()) != 0) return finish(failure(zip_strerror(archive.get())));
    archive.release();  // closed: zip_close freed it
    return finish({});
}
