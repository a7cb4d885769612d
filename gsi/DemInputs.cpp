#include "DemInputs.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "ByteCount.h"
#include "ContentKind.h"
#include "ZipArchive.h"

namespace {

constexpr std::string_view kNeither = "neither an XML document nor a zip archive";

// A refused document or head as a fault of its kind.
Fault Refusal(const std::string& reason, FaultKind kind, std::vector<std::string> details) {
    return MakeFault(kind, reason, {}, std::move(details));
}

// The most threads an archive's documents are parsed on: its members are unpacked on one, which
// keeps no more busy, and each holds a document.
constexpr int kMaxDocumentThreads = 3;

// The XML an archive's documents waiting to be parsed may hold before the next is unpacked:
// large documents (a DEM1A tile's 14 MB) are parsed one at a time, as their memory would be
// more than the grid's share of them.
constexpr std::size_t kMaxWaitingXmlBytes = std::size_t{8} << 20;

// The documents of an archive parsed on helper threads while the walk unpacks the next ones,
// and handed on on the walk's thread in the archive's order, so that what is made of them
// never depends on timing. At most a few more documents than threads are held at once: the
// walk waits (or parses the first one itself) before it unpacks more.
class DocumentParses {
  public:
    // A document parsed: what ReadDemDocument made of it, or the exception it threw.
    struct Parsed {
        std::string path;
        std::vector<DemTile> tiles;
        DemDocumentResult result;
        std::exception_ptr error;
    };
    using Deliver = std::function<Fault(Parsed& parsed)>;

    DocumentParses(int workers, Deliver deliver)
        : deliver_(std::move(deliver)), limit_(static_cast<std::size_t>(workers) + 1) {
        helpers_.reserve(static_cast<std::size_t>(workers));
        for (int k = 1; k < workers; ++k) {
            try {
                helpers_.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                break;  // no thread to be had: the walk's thread does the rest
            } catch (...) {
                Close();  // no memory for one: as any allocation that fails
                throw;
            }
        }
    }

    ~DocumentParses() { Close(); }

    // Queues the document held in bytes, then hands on, in order, every document queued
    // before it that is parsed (all but the last few): deliver's first fault.
    Fault Add(std::string bytes, std::string path) {
        std::unique_lock<std::mutex> hold(mutex_);
        const std::size_t size = bytes.size();
        jobs_.push_back(Job{std::move(bytes), size, false, false, {std::move(path), {}, {}, {}}});
        waitingBytes_ += size;
        changed_.notify_one();
        return HandOn(hold, Until::Few);
    }

    // Before the next document is unpacked: hands on, in order, the documents queued until
    // those left hold less than kMaxWaitingXmlBytes of XML: deliver's first fault.
    Fault MakeRoom() {
        std::unique_lock<std::mutex> hold(mutex_);
        return HandOn(hold, Until::Room);
    }

    // Hands on every document queued, in order: deliver's first fault.
    Fault Finish() {
        std::unique_lock<std::mutex> hold(mutex_);
        return HandOn(hold, Until::None);
    }

  private:
    void Close() {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        for (std::thread& helper : helpers_) {
            if (helper.joinable()) helper.join();
        }
    }

    struct Job {
        std::string bytes;
        std::size_t size = 0;  // of bytes, until parsed
        bool claimed = false;
        bool done = false;
        Parsed parsed;
    };

    static void Parse(Job& job) {
        try {
            job.parsed.result = ReadDemDocument(job.bytes, job.parsed.tiles);
        } catch (...) {
            job.parsed.error = std::current_exception();
        }
        job.bytes = std::string();
    }

    void Help() {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            Job* job = nullptr;
            changed_.wait(hold, [&] {
                if (closing_) return true;
                job = Unclaimed();
                return job != nullptr;
            });
            if (closing_) return;
            job->claimed = true;
            hold.unlock();
            Parse(*job);
            hold.lock();
            Done(*job);
        }
    }

    // With mutex_ held: the first job no thread has taken, or null.
    Job* Unclaimed() {
        for (Job& job : jobs_) {
            if (!job.claimed) return &job;
        }
        return nullptr;
    }

    // With mutex_ held: job parsed.
    void Done(Job& job) {
        job.done = true;
        waitingBytes_ -= job.size;
        changed_.notify_all();
    }

    // How far HandOn goes: until fewer than limit_ jobs are held, or their XML leaves room
    // for another document, or none is left; any parsed job at the front is handed on too.
    enum class Until { Few, Room, None };

    // With mutex_ held: hands on the jobs at the front, in order, waiting for (or doing) their
    // parse as until asks.
    Fault HandOn(std::unique_lock<std::mutex>& hold, Until until) {
        const auto more = [&] {
            if (jobs_.empty()) return false;
            if (jobs_.front().done) return true;
            switch (until) {
                case Until::Few:
                    return jobs_.size() >= limit_;
                case Until::Room:
                    return waitingBytes_ >= kMaxWaitingXmlBytes;
                case Until::None:
                    break;
            }
            return true;
        };
        while (more()) {
            Job& first = jobs_.front();
            if (!first.claimed) {
                first.claimed = true;
                hold.unlock();
                Parse(first);
                hold.lock();
                Done(first);
            }
            changed_.wait(hold, [&] { return first.done; });
            Parsed parsed = std::move(first.parsed);
            jobs_.pop_front();
            hold.unlock();
            if (parsed.error) std::rethrow_exception(parsed.error);
            Fault fault = deliver_(parsed);
            hold.lock();
            if (fault) return fault;
        }
        return {};
    }

    Deliver deliver_;
    std::size_t limit_;  // the documents held at most
    std::mutex mutex_;
    std::condition_variable changed_;  // a job queued or parsed, or closing
    std::deque<Job> jobs_;             // queued and not yet handed on, in order
    std::size_t waitingBytes_ = 0;     // the XML of the jobs not yet parsed
    bool closing_ = false;
    std::vector<std::thread> helpers_;
};

// What the two passes share: the walk over the input's documents, and what was seen of
// documents without a DEM, for the fault of an input that holds none.
class DemWalk {
  public:
    DemWalk(std::string_view source, std::vector<DemTile>* heads,
            const std::function<Fault(DemTile&)>* take, int workers = 1)
        : source_(source), heads_(heads), take_(take), workers_(workers) {}

    // Walks bytes (the whole input, or a lone document's first bytes when !whole), reporting
    // to progress (may be null): an archive by its members, a document by its XML (pass two).
    Fault Walk(std::string_view bytes, bool whole, Progress* progress) {
        Fault fault;
        switch (ContentKindOf(bytes)) {
            case ContentKind::Zip:
                // Pass two's documents parsed on every thread while the next are unpacked (the
                // 67-tile DEM5A zip of bench/dem-timing.sh into a 1000 x 1000 glb on two
                // processors: 135 ms on one thread, 114 ms so).
                if (take_ != nullptr && workers_ > 1) {
                    parses_ = std::make_unique<DocumentParses>(
                        std::min(workers_, kMaxDocumentThreads),
                        [this](DocumentParses::Parsed& parsed) { return Hand(parsed); });
                }
                fault = WalkZipArchive(
                    bytes, UnpackLimits{}, [this](ZipMember& member) { return Member(member); },
                    progress);
                if (parses_) {
                    // The documents before a fault of the walk are handed on first, as they
                    // would have been one at a time, and a fault of theirs comes first.
                    if (!handFault_) handFault_ = parses_->Finish();
                    parses_.reset();
                    if (handFault_) fault = std::move(handFault_);
                }
                break;
            case ContentKind::Xml:
                return LoneDocument(bytes, whole, progress);
            case ContentKind::Tiff:
            case ContentKind::Other:
                return MakeFault(FaultKind::NotAnInput, std::string(kNeither));
        }
        if (fault) return fault;
        if (dems_ == 0) {
            if (!otherFgd_.empty()) {
                return MakeFault(FaultKind::OtherPackage,
                                 "no DEM in the zip archive; its documents: " + otherFgd_);
            }
            return MakeFault(FaultKind::NoDem,
                             "no DEM (基盤地図情報 数値標高モデル) in the zip archive");
        }
        return {};
    }

  private:
    std::string Source(std::string_view member) const {
        if (member.empty()) return std::string(source_);
        return source_.empty() ? std::string(member)
                               : std::string(source_) + ": " + std::string(member);
    }

    // A head as pass one keeps it.
    Fault TakeHead(DemHead& head, std::string_view member) {
        ++dems_;
        head.tile.source = Source(member);
        heads_->push_back(std::move(head.tile));
        return {};
    }

    // A whole document as pass two hands it on, its reading reported to progress.
    Fault TakeDocument(std::string_view bytes, std::string_view member, Progress* progress) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = ReadDemDocument(bytes, tiles, progress);
        if (result.kind != DemDocumentKind::Dem) {
            return Refusal(result.reason, result.faultKind, result.details);
        }
        ++dems_;
        for (DemTile& tile : tiles) {
            tile.source = Source(member);
            if (Fault fault = (*take_)(tile)) return fault;
        }
        return {};
    }

    Fault LoneDocument(std::string_view bytes, bool whole, Progress* progress) {
        if (heads_ != nullptr) {
            DemHead head = ReadDemHead(bytes, whole);
            if (head.kind == DemDocumentKind::Dem) return TakeHead(head, {});
            if (head.kind == DemDocumentKind::Refused) {
                return Refusal(head.reason, head.faultKind, head.details);
            }
            return MakeFault(head.kind == DemDocumentKind::OtherFgd ? FaultKind::OtherPackage
                                                                    : FaultKind::NotAnInput,
                             head.reason);
        }
        std::vector<DemTile> tiles;
        const DemDocumentResult result = ReadDemDocument(bytes, tiles, progress);
        switch (result.kind) {
            case DemDocumentKind::Dem:
                break;
            case DemDocumentKind::OtherFgd:
                return MakeFault(FaultKind::OtherPackage, result.reason);
            case DemDocumentKind::NotFgd:
                return MakeFault(FaultKind::NotAnInput, result.reason);
            case DemDocumentKind::Refused:
                return Refusal(result.reason, result.faultKind, result.details);
        }
        ++dems_;
        for (DemTile& tile : tiles) {
            tile.source = Source({});
            if (Fault fault = (*take_)(tile)) return fault;
        }
        return {};
    }

    // One document of an archive: its head first, so that only DEM documents are unpacked
    // whole, and only once their grid is known to fit their mesh.
    Fault Member(ZipMember& member) {
        std::string bytes(kMaxDemHeadBytes, '\0');
        const Result<std::size_t> got = member.Read(bytes.data(), bytes.size());
        if (!got) return got.Failure();
        bytes.resize(got.Value());
        DemHead head = ReadDemHead(bytes, bytes.size() < kMaxDemHeadBytes);
        switch (head.kind) {
            case DemDocumentKind::Dem:
                break;
            case DemDocumentKind::OtherFgd:
                otherFgd_ = head.reason;
                return {};
            case DemDocumentKind::NotFgd:
                return {};
            case DemDocumentKind::Refused:
                return Refusal(head.reason, head.faultKind, head.details);
        }
        if (heads_ != nullptr) return TakeHead(head, member.Path());
        if (parses_) {
            handFault_ = parses_->MakeRoom();
            if (handFault_) return CancelledFault();
        }
        if (Fault fault = member.ReadRest(bytes, kMaxDemDocumentBytes)) {
            if (fault.kind == FaultKind::TooLarge && bytes.size() > kMaxDemDocumentBytes) {
                fault.text += ", more than any DEM document";
            }
            return fault;
        }
        if (parses_) {
            // A fault of a document before this one, which names its own member: the walk
            // is stopped with any fault, and handFault_ returned instead.
            handFault_ = parses_->Add(std::move(bytes), member.Path());
            return handFault_ ? CancelledFault() : Fault{};
        }
        return TakeDocument(bytes, member.Path(), &member.Progress());
    }

    // A document parsed on a helper thread, handed on as TakeDocument does, its fault led by
    // its member's path as the walk leads it.
    Fault Hand(DocumentParses::Parsed& parsed) {
        Fault fault;
        const DemDocumentResult& result = parsed.result;
        if (result.kind != DemDocumentKind::Dem) {
            fault = Refusal(result.reason, result.faultKind, result.details);
        } else {
            ++dems_;
            for (DemTile& tile : parsed.tiles) {
                tile.source = Source(parsed.path);
                fault = (*take_)(tile);
                if (fault) break;
            }
        }
        if (fault) fault.text = parsed.path + ": " + fault.text;
        return fault;
    }

    std::string_view source_;
    std::vector<DemTile>* heads_;                 // pass one
    const std::function<Fault(DemTile&)>* take_;  // pass two
    int workers_;                                 // pass two's threads for an archive
    std::unique_ptr<DocumentParses> parses_;      // while an archive is walked on several
    Fault handFault_;                             // the first fault of a document parsed so
    int dems_ = 0;
    std::string otherFgd_;  // the reason given for a document without a DEM, if one was seen
};

}  // namespace

Fault SurveyDemInput(std::string_view bytes, bool whole, std::string_view source,
                     std::vector<DemTile>& heads, Progress* progress) {
    std::vector<DemTile> found;
    DemWalk walk(source, &found, nullptr);
    if (Fault fault = walk.Walk(bytes, whole, progress)) return fault;
    for (DemTile& tile : found) heads.push_back(std::move(tile));
    return {};
}

Fault ReadDemInput(std::string_view bytes, std::string_view source,
                   const std::function<Fault(DemTile& tile)>& take, Progress* progress,
                   int workers) {
    DemWalk walk(source, nullptr, &take, workers);
    return walk.Walk(bytes, true, progress);
}

Fault CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles,
                      std::string_view source) {
    std::vector<DemTile> read;
    const Fault fault = ReadDemInput(bytes, source, [&read](DemTile& tile) {
        read.push_back(std::move(tile));
        return Fault{};
    });
    if (fault) return fault;
    for (DemTile& tile : read) tiles.push_back(std::move(tile));
    return {};
}
