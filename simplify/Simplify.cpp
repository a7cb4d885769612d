#include "Simplify.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "Bits.h"
#include "CoastBand.h"
#include "HelperThread.h"

namespace {

// Half-edge e belongs to triangle e / 3 and runs from its corner e to its corner Next(e).
inline int32_t Next(int32_t e) {
    return e % 3 == 2 ? e - 2 : e + 1;
}
inline int32_t Prev(int32_t e) {
    return e % 3 == 0 ? e + 2 : e - 1;
}

// x as the float nearest above or at it (x finite and below the float range).
inline float RoundedUp(double x) {
    const float f = static_cast<float>(x);
    return static_cast<double>(f) < x ? std::nextafter(f, std::numeric_limits<float>::infinity())
                                      : f;
}

// The floor of a / b for b > 0 and any sign of a, |a| < 2^53. Every scanned triangle needs
// six; a 64-bit integer division costs far more than a double one on the processors at hand,
// and the whole simplification of the DEM mosaic took 4.6 s of CPU time this way against
// 5.4 s with integer division (side by side, bench/simplify-timing.sh's greedy run). The
// double quotient (exact when a / b is an integer, else between the two integers around it),
// truncated by the conversion rather than by std::floor (a call of the library's on the
// processors we build for), is the floor or one above it and is corrected exactly.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
    if (q * b > a) --q;
    if ((q + 1) * b <= a) ++q;
    return q;
}

// The column where an edge crosses row after row, floor(start + run * (row - from) / rise)
// for rise > 0, stepped exactly in integers: a quotient and a remainder in [0, rise) advance
// by the run's own quotient and remainder each row, so no row needs a division.
class EdgeStep {
  public:
    EdgeStep() = default;
    // rows: the first row's distance from the edge's start, in rows (may be negative).
    EdgeStep(int32_t start_, int32_t run, int32_t rise, int32_t rows)
        : start(start_),
          rise_(rise),
          quotient_(FloorDiv(int64_t{run} * rows, rise)),
          remainder_(int64_t{run} * rows - quotient_ * rise),
          stepQuotient_(FloorDiv(run, rise)),
          stepRemainder_(run - stepQuotient_ * rise) {}

    // The column of the current row; moves on to the next row. The carry is added, not
    // branched on: it follows the edge's slope, which no prediction learns in the few rows of
    // a triangle. A simplification of a 900 x 600 DEM mosaic (SIMPLIFY_RUN_REPEAT=4, under
    // callgrind's branch model) mispredicted 13.3 M branches this way against 15.7 M, for 1 %
    // more instructions; with the corner test of TriangleRows and FloorDiv's truncation,
    // bench_simplify's GreedyInsertion of the whole mosaic took 1.97 s on one thread and
    // 1.91 s on two against 2.25 s and 2.09 s (two processors, alternated), and the coast
    // zip's glb at --max-error 1 (bench/simplify-timing.sh's) 1.50 s against 1.70 s.
    int64_t Next() {
        const int64_t column = start + quotient_;
        remainder_ += stepRemainder_;
        const int64_t carry = remainder_ >= rise_ ? 1 : 0;
        quotient_ += stepQuotient_ + carry;
        remainder_ -= carry * rise_;
        return column;
    }

    int32_t start = 0;

  private:
    int64_t rise_ = 1, quotient_ = 0, remainder_ = 0, stepQuotient_ = 0, stepRemainder_ = 0;
};

// A growing array in blocks of 65536 elements. Unlike a vector it never copies what it holds
// as it grows, so a large triangulation peaks at what it holds plus one block, not at twice
// that while a vector moves to a larger block.
template <typename T>
class BlockArray {
  public:
    T& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const T& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& back() { return (*this)[size_ - 1]; }
    void pop_back() { --size_; }
    void push_back(const T& value) {
        if ((size_ >> kShift) == blocks_.size())
            blocks_.push_back(std::make_unique<T[]>(kMask + 1));
        (*this)[size_++] = value;
    }
    // Frees every block whose elements all lie before i: they may no longer be read.
    void ReleaseBefore(size_t i) {
        for (size_t b = 0; b < (i >> kShift) && b < blocks_.size(); ++b) blocks_[b].reset();
    }
    // Frees everything.
    void Clear() {
        std::vector<std::unique_ptr<T[]>>().swap(blocks_);
        size_ = 0;
    }
    static constexpr size_t kBlock = size_t{1} << 16;

  private:
    static constexpr size_t kShift = 16, kMask = kBlock - 1;
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

// The greedy insertion of one call. Points are kept as (u, v): u the column, v the rows
// counted from the southern row, so that counter-clockwise in (u, v) is counter-clockwise
// seen from above. Orientation tests are exact on these integers; only the Delaunay test works
// in metres (see InCircle).
class GreedyTriangulation {
  public:
    GreedyTriangulation(const HeightField& field, const SimplifyOptions& options)
        : field_(field),
          dropSea_(options.dropSea),
          landFromKm_(options.landFromKm),
          measure_(options.exaggeration != 0.0),
          boundKm_(options.maxErrorMetres > 0.0 ? options.maxErrorMetres * 0.001 : 0.0),
          budget_(options.maxTriangles),
          coast_(field, options.landFromKm),
          vertex_((static_cast<size_t>(field.cols) * field.rows + 63) / 64, 0),
          progress_(options.progress),
          nextReport_(options.progress != nullptr ? kReportWork : INT64_MAX) {
        // A second thread pays for itself only on a field of some size.
        const int threads = options.threads > 0 ? options.threads : HelperThread::Available();
        if (threads >= 2 && int64_t{field.cols} * field.rows >= kSharedField) helper_.emplace();
    }

    // Triangulates to the bound or the budget; false when the progress asked to stop (what
    // was made is then of no use).
    bool Run() {
        const int32_t east = field_.cols - 1;
        const int32_t north = field_.rows - 1;
        const int32_t sw = AddPoint(0, 0), se = AddPoint(east, 0);
        const int32_t ne = AddPoint(east, north), nw = AddPoint(0, north);
        const int32_t first = AddTriangle(sw, se, nw);
        const int32_t second = AddTriangle(se, ne, nw);
        Link(3 * first + 1, 3 * second + 2);  // the diagonal se -> nw and back
        Flush();
        while (!heap_.empty() && !stopped_) {
            // Each insertion adds at most two triangles.
            if (budget_ > 0 && TriangleCount() + 2 > budget_) break;
            Insert(heap_[0].triangle);
            work_ += kInsertionWork;
            Flush();
        }
        return !stopped_;
    }

    // Tells the progress that the work is done; false when it asks to stop even so.
    bool Finish() { return progress_ == nullptr || progress_->Advance(1.0); }

    // The kept triangles and their points into mesh, and the largest error measured under
    // them; false when the progress asked to stop (mesh is then of no use). The triangulation
    // is given up as it is read: the heap first, each block of triangles once it is read, the
    // points once every triangle is.
    bool Take(double exaggeration, SimplifiedMesh& mesh) {
        heap_.Clear();
        heapPlace_.Clear();
        std::vector<int32_t>().swap(pending_);
        std::vector<int32_t>().swap(stack_);
        const int32_t triangles = TriangleCount();
        // The kept points in grid order, so that writers read the heights front to back: a
        // bit a grid point marks them, and a point's place in the list is the count of marks
        // before it (a running count a word, and the bits below it in its word). The
        // triangles first list their corners' grid indices, which one pass in order then turns
        // into places: the points of the triangles, read in no order, are read once. This took
        // 111 ms for the DEM mosaic's 2.6 M triangles where sorting the points and reading
        // them twice took 141 ms.
        std::vector<uint64_t>& marks = vertex_;
        std::fill(marks.begin(), marks.end(), 0);
        // The largest error under the kept triangles, and how many they are. A record keeps
        // its error as a float rounded up (four bytes, where a double would make the record
        // 36): the triangles of the largest float hold the largest error, which scanning them
        // again gives exactly.
        float largest = 0.0f;
        size_t kept = 0;
        for (int32_t t = 0; t < triangles; ++t) {
            if (IsSeaTriangle(tri_[t].corner)) continue;
            ++kept;
            largest = std::max(largest, tri_[t].errorKm);
        }
        double errorKm = 0.0;
        if (measure_ && largest > 0.0f) {
            ScanContext quiet{&work_, false};
            for (int32_t t = 0; t < triangles; ++t) {
                if (tri_[t].errorKm != largest || IsSeaTriangle(tri_[t].corner)) continue;
                RowsFound found;
                ScanRows(tri_[t].corner, INT32_MIN, INT32_MAX, quiet, found);
                errorKm = std::max(errorKm, found.best);
            }
        }
        if (!Poll()) return false;
        // Reserved: growing by doubling would hold up to twice the list at once, beside the
        // triangulation (14 MB more at the peak of the DEM mosaic's 1.2 million triangles).
        mesh.triangles.reserve(3 * kept);
        for (int32_t t = 0; t < triangles; ++t) {
            if ((t & kTakeStep) == kTakeStep && !Poll()) return false;
            if ((t & (BlockArray<TriangleRecord>::kBlock - 1)) == 0) tri_.ReleaseBefore(t);
            const int32_t* c = tri_[t].corner;
            if (IsSeaTriangle(c)) {
                mesh.landLeftOut = mesh.landLeftOut || tri_[t].candidate >= 0;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const uint32_t g = GridIndex(c[k]);
                marks[g >> 6] |= uint64_t{1} << (g & 63);
                mesh.triangles.push_back(g);
            }
        }
        tri_.Clear();
        point_.Clear();
        std::vector<uint32_t> before(marks.size());
        uint32_t count = 0;
        for (size_t w = 0; w < marks.size(); ++w) {
            before[w] = count;
            count += BitCount(marks[w]);
        }
        mesh.points.reserve(count);
        for (size_t w = 0; w < marks.size(); ++w) {
            for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
                mesh.points.push_back(static_cast<uint32_t>(64 * w + LowestBit(bits)));
            }
        }
        for (size_t k = 0; k < mesh.triangles.size(); ++k) {
            if ((k & kTakeStep) == kTakeStep && !Poll()) return false;
            const uint32_t g = mesh.triangles[k];
            const uint64_t below = marks[g >> 6] & ((uint64_t{1} << (g & 63)) - 1);
            mesh.triangles[k] = before[g >> 6] + BitCount(below);
        }
        mesh.errorMetres = measure_ ? errorKm * 1000.0 * std::fabs(exaggeration) : 0.0;
        return true;
    }

  private:
    int32_t TriangleCount() const { return static_cast<int32_t>(tri_.size()); }

    uint32_t GridIndex(int32_t p) const {
        return static_cast<uint32_t>(field_.rows - 1 - point_[p].v) *
                   static_cast<uint32_t>(field_.cols) +
               static_cast<uint32_t>(point_[p].u);
    }
    double HeightKm(int32_t p) const { return point_[p].heightKm; }
    bool IsLand(double heightKm) const { return heightKm >= landFromKm_; }
    bool IsSeaTriangle(const int32_t* c) const {
        return dropSea_ && !IsLand(HeightKm(c[0])) && !IsLand(HeightKm(c[1])) &&
               !IsLand(HeightKm(c[2]));
    }

    // Twice the signed area of (a, b, c) in grid steps; positive when counter-clockwise.
    int64_t Orient(int32_t a, int32_t b, int32_t c) const {
        const int64_t abu = point_[b].u - point_[a].u, abv = point_[b].v - point_[a].v;
        const int64_t acu = point_[c].u - point_[a].u, acv = point_[c].v - point_[a].v;
        return abu * acv - abv * acu;
    }

    // Whether d lies inside the circle through the counter-clockwise a, b, c, in metres. The
    // determinant is rounded; a flip needs it to exceed a margin far above its rounding error,
    // so that every flip truly makes the triangulation more Delaunay and the flips end.
    // Co-circular points (the corners of a grid cell) are left as they are.
    bool InCircle(int32_t a, int32_t b, int32_t c, int32_t d) const {
        const double sx = field_.cellSizeX, sy = field_.cellSizeY;
        const double du = point_[d].u, dv = point_[d].v;
        const double ax = (point_[a].u - du) * sx, ay = (point_[a].v - dv) * sy;
        const double bx = (point_[b].u - du) * sx, by = (point_[b].v - dv) * sy;
        const double cx = (point_[c].u - du) * sx, cy = (point_[c].v - dv) * sy;
        const double aa = ax * ax + ay * ay, bb = bx * bx + by * by, cc = cx * cx + cy * cy;
        const double t1 = aa * (bx * cy - cx * by);
        const double t2 = bb * (cx * ay - ax * cy);
        const double t3 = cc * (ax * by - bx * ay);
        const double permanent = aa * (std::fabs(bx * cy) + std::fabs(cx * by)) +
                                 bb * (std::fabs(cx * ay) + std::fabs(ax * cy)) +
                                 cc * (std::fabs(ax * by) + std::fabs(bx * ay));
        return t1 + t2 + t3 > 1e-12 * permanent;
    }

    int32_t AddPoint(int32_t u, int32_t v) {
        const size_t gridIndex = static_cast<size_t>(field_.rows - 1 - v) * field_.cols + u;
        vertex_[gridIndex >> 6] |= uint64_t{1} << (gridIndex & 63);
        point_.push_back({u, v, field_.heightsKm[gridIndex]});
        return static_cast<int32_t>(point_.size() - 1);
    }

    int32_t AddTriangle(int32_t a, int32_t b, int32_t c) {
        const int32_t t = TriangleCount();
        tri_.push_back({{a, b, c}, {-1, -1, -1}, -1, 0.0f});
        heapPlace_.push_back(kPending);
        pending_.push_back(t);
        return t;
    }

    // Gives triangle t new corners; its candidate is found again before the next insertion.
    void SetTriangle(int32_t t, int32_t a, int32_t b, int32_t c) {
        tri_[t].corner[0] = a;
        tri_[t].corner[1] = b;
        tri_[t].corner[2] = c;
        if (heapPlace_[t] >= 0) HeapRemove(t);
        if (heapPlace_[t] != kPending) {
            heapPlace_[t] = kPending;
            pending_.push_back(t);
        }
    }

    // Corner e % 3 of triangle e / 3, the start of half-edge e; and the half-edge that runs
    // the other way along it.
    int32_t& Corner(int32_t e) { return tri_[e / 3].corner[e % 3]; }
    int32_t& Twin(int32_t e) { return tri_[e / 3].twin[e % 3]; }

    void Link(int32_t e, int32_t other) {
        Twin(e) = other;
        if (other >= 0) Twin(other) = e;
    }

    // Inserts the candidate of triangle t, the top of the heap: three new triangles when it
    // lies inside the triangle that holds it, four when on an edge shared with a neighbour, two
    // on the area's edge (which so stays straight). The candidate of a triangle lies in it,
    // except the middle of an edge that crosses the coast (see Scan), which lies near it.
    void Insert(int32_t t) {
        const int32_t gridIndex = tri_[t].candidate;
        const int32_t host =
            Locate(t, gridIndex % field_.cols, field_.rows - 1 - gridIndex / field_.cols);
        if (host < 0) {
            // Already a corner: t stays as it is.
            HeapRemove(t);
            return;
        }
        InsertInto(host, gridIndex);
        // A candidate off t may leave t as it was; it is then scanned again.
        if (heapPlace_[t] >= 0) {
            HeapRemove(t);
            heapPlace_[t] = kPending;
            pending_.push_back(t);
        }
    }

    // The triangle that holds grid point (u, v), its edges included, walking from triangle t
    // towards the point across the edges it lies beyond; -1 when the point is a corner of it
    // (or, which a triangulation of the area cannot give, the walk leaves the area or goes on
    // too long). The triangulation is Delaunay in metres, and a walk in it never circles.
    int32_t Locate(int32_t t, int32_t u, int32_t v) const {
        for (int32_t steps = 0; steps < 1 << 20; ++steps) {
            int32_t beyond = -2;
            for (int k = 0; k < 3 && beyond == -2; ++k) {
                const Point& a = point_[tri_[t].corner[k]];
                const Point& b = point_[tri_[t].corner[k == 2 ? 0 : k + 1]];
                const int64_t side = (int64_t{b.u} - a.u) * (int64_t{v} - a.v) -
                                     (int64_t{b.v} - a.v) * (int64_t{u} - a.u);
                if (side < 0) beyond = tri_[t].twin[k];
            }
            if (beyond == -1) return -1;
            if (beyond == -2) {
                for (const int32_t corner : tri_[t].corner) {
                    if (point_[corner].u == u && point_[corner].v == v) return -1;
                }
                return t;
            }
            t = beyond / 3;
        }
        return -1;
    }

    // Inserts grid point gridIndex, which lies in triangle t (its edges included).
    void InsertInto(int32_t t, int32_t gridIndex) {
        const int32_t n =
            AddPoint(gridIndex % field_.cols, field_.rows - 1 - gridIndex / field_.cols);
        int32_t edge = 3 * t;  // the edge n lies on, if any
        bool onEdge = false;
        for (int k = 0; k < 3; ++k) {
            if (Orient(Corner(3 * t + k), Corner(Next(3 * t + k)), n) == 0) {
                edge = 3 * t + k;
                onEdge = true;
            }
        }
        const int32_t a = Corner(edge), b = Corner(Next(edge)), c = Corner(Prev(edge));
        const int32_t hab = Twin(edge), hbc = Twin(Next(edge)), hca = Twin(Prev(edge));
        if (!onEdge) {
            const int32_t t1 = AddTriangle(b, c, n), t2 = AddTriangle(c, a, n);
            SetTriangle(t, a, b, n);
            Link(3 * t, hab);
            Link(3 * t + 1, 3 * t1 + 2);
            Link(3 * t + 2, 3 * t2 + 1);
            Link(3 * t1, hbc);
            Link(3 * t1 + 1, 3 * t2 + 2);
            Link(3 * t2, hca);
            Legalize(3 * t);
            Legalize(3 * t1);
            Legalize(3 * t2);
            return;
        }
        if (hab < 0) {
            const int32_t t1 = AddTriangle(n, b, c);
            SetTriangle(t, a, n, c);
            Link(3 * t, -1);
            Link(3 * t + 1, 3 * t1 + 2);
            Link(3 * t + 2, hca);
            Link(3 * t1 + 1, hbc);
            Legalize(3 * t + 2);
            Legalize(3 * t1 + 1);
            return;
        }
        // The neighbour s runs b -> a along the edge, with d its third corner.
        const int32_t s = hab / 3;
        const int32_t d = Corner(Prev(hab));
        const int32_t had = Twin(Next(hab)), hdb = Twin(Prev(hab));
        const int32_t t1 = AddTriangle(n, b, c), s1 = AddTriangle(n, a, d);
        SetTriangle(t, a, n, c);
        SetTriangle(s, b, n, d);
        Link(3 * t, 3 * s1);
        Link(3 * t + 1, 3 * t1 + 2);
        Link(3 * t + 2, hca);
        Link(3 * t1, 3 * s);
        Link(3 * t1 + 1, hbc);
        Link(3 * s + 1, 3 * s1 + 2);
        Link(3 * s + 2, hdb);
        Link(3 * s1 + 1, had);
        Legalize(3 * t + 2);
        Legalize(3 * t1 + 1);
        Legalize(3 * s + 2);
        Legalize(3 * s1 + 1);
    }

    // Restores the Delaunay property around edge e, whose triangle's third corner is the point
    // just inserted: while the far corner of the neighbour lies in the circle, the shared edge
    // is flipped and the two edges now facing the new point are checked in turn.
    void Legalize(int32_t first) {
        stack_.push_back(first);
        while (!stack_.empty()) {
            const int32_t e = stack_.back();
            stack_.pop_back();
            const int32_t o = Twin(e);
            if (o < 0) continue;
            const int32_t a = Corner(e), b = Corner(Next(e)), c = Corner(Prev(e));
            const int32_t d = Corner(Prev(o));
            if (!InCircle(a, b, c, d)) continue;
            // A rounded test near a straight line must never make a folded pair.
            if (Orient(a, d, c) <= 0 || Orient(d, b, c) <= 0) continue;
            const int32_t t = e / 3, s = o / 3;
            const int32_t hbc = Twin(Next(e)), hca = Twin(Prev(e));
            const int32_t had = Twin(Next(o)), hdb = Twin(Prev(o));
            SetTriangle(t, a, d, c);
            SetTriangle(s, d, b, c);
            Link(3 * t, had);
            Link(3 * t + 1, 3 * s + 2);
            Link(3 * t + 2, hca);
            Link(3 * s, hdb);
            Link(3 * s + 1, hbc);
            stack_.push_back(3 * t);
            stack_.push_back(3 * s);
            work_ += kFlipWork;
        }
    }

    // Finds the candidate of every triangle changed since the last insertion and queues it
    // when it must be inserted. With a helper thread and enough points to scan, the scans are
    // shared: in parts of a few rows where a triangle is large, each claimed by whichever
    // thread comes first, what they find merged in row order. Either way every triangle finds
    // what one scan of it would, and they are queued in the order they were changed in, so
    // that the heap, and so every later insertion, is the same on one thread or two.
    void Flush() {
        results_.resize(pending_.size());
        if (helper_ && PlanParts() >= kSharedScan) {
            FlushJob job(*this);
            helper_->Share(job);
            work_ += job.helperWork;
            if (!stopped_) {
                // The parts of a triangle follow each other, its first rows first.
                for (size_t k = 0, part = 0; k < pending_.size(); ++k) {
                    RowsFound found = found_[part++];
                    while (part < parts_.size() && parts_[part].pending == k) {
                        found.Merge(found_[part++]);
                    }
                    results_[k].mustInsert = Choose(pending_[k], found, results_[k]);
                }
            }
        } else {
            ScanContext alone{&work_, true};
            for (size_t k = 0; k < pending_.size() && !stopped_; ++k) {
                results_[k].mustInsert = Scan(pending_[k], alone, results_[k]);
            }
        }
        for (size_t k = 0; k < pending_.size() && !stopped_; ++k) {
            const int32_t t = pending_[k];
            const ScanResult& result = results_[k];
            heapPlace_[t] = -1;
            tri_[t].errorKm = RoundedUp(result.errorKm);
            if (tri_[t].candidate < 0) continue;
            // Land under left-out sea and a coast crossed come before any error: their key is
            // raised by far more than any height difference.
            if (result.mustInsert) {
                HeapPush(t, result.mustKm + 1e6);
            } else if (result.errorKm > boundKm_) {
                HeapPush(t, result.errorKm);
            }
        }
        pending_.clear();
    }

    // What a scan found beside the candidate it leaves in the triangle's record.
    struct ScanResult {
        bool mustInsert = false;
        double mustKm = 0.0;   // the candidate's distance when it must be inserted
        double errorKm = 0.0;  // the largest distance under the triangle
    };

    // Where a scan counts its work, and whether it may report (only the owner's thread).
    struct ScanContext {
        int64_t* work;
        bool reports;
    };

    // A part of a shared flush: rows rowFrom..rowTo (v) of pending triangle pending.
    struct ScanPart {
        size_t pending;
        int32_t rowFrom, rowTo;
    };

    // Divides the pending triangles' scans into parts (parts_), a triangle of many points into
    // several of about kPartPoints each; returns about how many points they hold (their
    // boxes' areas).
    int64_t PlanParts() {
        parts_.clear();
        int64_t points = 0;
        for (size_t k = 0; k < pending_.size(); ++k) {
            const int32_t* c = tri_[pending_[k]].corner;
            const Point &a = point_[c[0]], &b = point_[c[1]], &d = point_[c[2]];
            const int32_t vMin = std::min({a.v, b.v, d.v}), vMax = std::max({a.v, b.v, d.v});
            const int64_t width = std::max({a.u, b.u, d.u}) - std::min({a.u, b.u, d.u}) + 1;
            points += width * (vMax - vMin + 1);
            const int32_t rows = static_cast<int32_t>(std::max<int64_t>(1, kPartPoints / width));
            for (int32_t from = vMin; from <= vMax; from += rows) {
                parts_.push_back(
                    {k, from,
                     static_cast<int32_t>(std::min<int64_t>(int64_t{from} + rows - 1, vMax))});
            }
        }
        return points;
    }

    // The parts of a flush, claimed one at a time by whichever thread comes first.
    class FlushJob final : public HelperThread::Job {
      public:
        explicit FlushJob(GreedyTriangulation& g) : g_(g), owner_(std::this_thread::get_id()) {
            g_.found_.assign(g_.parts_.size(), RowsFound{});
        }
        void Run() override {
            const bool owner = std::this_thread::get_id() == owner_;
            int64_t work = 0;
            ScanContext context{owner ? &g_.work_ : &work, owner};
            for (;;) {
                const size_t k = next_.fetch_add(1);
                if (k >= g_.parts_.size()) break;
                const ScanPart& part = g_.parts_[k];
                if (!g_.ScanRows(g_.tri_[g_.pending_[part.pending]].corner, part.rowFrom,
                                 part.rowTo, context, g_.found_[k])) {
                    break;
                }
            }
            if (!owner) helperWork = work;
        }
        int64_t helperWork = 0;  // the helper's work, read once Share has returned

      private:
        GreedyTriangulation& g_;
        const std::thread::id owner_;
        std::atomic<size_t> next_{0};
    };

    // The rows of grid points of a triangle (its edges included), south to north, with its
    // plane: at column u of row v the plane is base + gu * u (km, base given with the row).
    struct TriangleRows {
        // Rows rowFrom..rowTo of it only (INT32_MIN and INT32_MAX for all).
        TriangleRows(const GreedyTriangulation& g, const int32_t* c, int32_t rowFrom = INT32_MIN,
                     int32_t rowTo = INT32_MAX)
            : u{g.point_[c[0]].u, g.point_[c[1]].u, g.point_[c[2]].u},
              v{g.point_[c[0]].v, g.point_[c[1]].v, g.point_[c[2]].v} {
            const double za = g.HeightKm(c[0]), zb = g.HeightKm(c[1]), zc = g.HeightKm(c[2]);
            // The plane z = za + gu (u - ua) + gv (v - va), from the normal of the two edges
            // at a; the triangle is never flat in the plan, so the divisor is at least 1.
            const double d1u = u[1] - u[0], d1v = v[1] - v[0], d1z = zb - za;
            const double d2u = u[2] - u[0], d2v = v[2] - v[0], d2z = zc - za;
            const double area2 = d1u * d2v - d1v * d2u;
            gu = -(d1v * d2z - d1z * d2v) / area2;
            gv = -(d1z * d2u - d1u * d2z) / area2;
            zFirst = za;
            uMin = std::min({u[0], u[1], u[2]});
            uMax = std::max({u[0], u[1], u[2]});
            row = std::max(std::min({v[0], v[1], v[2]}), rowFrom);
            vMax = std::min(std::max({v[0], v[1], v[2]}), rowTo);
            // Each sloping edge bounds the row's columns on one side: an edge going north
            // bounds them on the east, one going south on the west (the triangle is on the
            // left of its edges). The bound steps row by row without a division (EdgeStep).
            for (int k = 0; k < 3; ++k) {
                const int k1 = k == 2 ? 0 : k + 1;
                const int32_t rise = v[k1] - v[k];
                if (rise > 0) east[eastEdges++] = EdgeStep(u[k], u[k1] - u[k], rise, row - v[k]);
                if (rise < 0) west[westEdges++] = EdgeStep(u[k], u[k1] - u[k], -rise, row - v[k]);
            }
        }

        // The next row: its v, the first and last column inside (first > last when none) and
        // the plane's base; false after the last row.
        bool Next(int32_t& rowV, int32_t& first, int32_t& last, double& base) {
            if (row > vMax) return false;
            rowV = row;
            base = zFirst + gv * (row - v[0]) - gu * u[0];
            // The columns of this row inside all three edges, exactly.
            int64_t lo = uMin, hi = uMax;
            for (int32_t k = 0; k < eastEdges; ++k) hi = std::min(hi, east[k].Next());
            // West: u >= start - floor(run * rows / -rise), the ceiling of the edge's crossing.
            for (int32_t k = 0; k < westEdges; ++k) {
                lo = std::max(lo, 2 * int64_t{west[k].start} - west[k].Next());
            }
            first = static_cast<int32_t>(lo);
            last = static_cast<int32_t>(std::max(hi, lo - 1));
            ++row;
            return true;
        }

        // Whether (u, v) is a corner: from the corners kept here, not the triangulation's, and
        // without a branch (asked at every point farther than the farthest so far, a few
        // times a scan). With FloorDiv's truncation, 3 % fewer instructions and 3 % fewer
        // mispredicted branches for the 900 x 600 mosaic under callgrind.
        bool IsCorner(int32_t pu, int32_t pv) const {
            return ((pu == u[0]) & (pv == v[0])) | ((pu == u[1]) & (pv == v[1])) |
                   ((pu == u[2]) & (pv == v[2]));
        }

        int32_t u[3], v[3];  // the corners
        double gu = 0.0, gv = 0.0, zFirst = 0.0;
        int32_t uMin = 0, uMax = 0, row = 0, vMax = 0;
        EdgeStep east[2], west[2];
        int32_t eastEdges = 0, westEdges = 0;
    };

    // Visits every grid point of triangle t (its edges included) and keeps the one farthest
    // from the triangle's plane, and its distance as the triangle's error. In a sea triangle
    // that is left out, only land points count, and any of them must be inserted whatever
    // the bound. Any other triangle must lie on land, on sea or within the band along the
    // coast (CoastBand): one with a land corner off open sea (its corners included), else a
    // point of the band near the open sea it covers must be inserted; one of three sea corners
    // off inland, and off land where it also covers open sea, else the farthest land point it
    // covers must be. Returns whether the candidate must be inserted; mustKm gets its distance
    // (0 for a point of the band), errorKm the largest distance found.
    bool Scan(int32_t t, ScanContext& context, ScanResult& result) {
        RowsFound found;
        if (!ScanRows(tri_[t].corner, INT32_MIN, INT32_MAX, context, found)) return false;
        return Choose(t, found, result);
    }

    // What the points of some rows of a triangle show (see Scan): the farthest point (among
    // land points only, in a sea triangle that is left out), the farthest of those that must
    // be inserted, which corners must not be where they are, and whether inland or open sea
    // lies under it. Each is the first in scan order of the largest, so that what two parts of
    // a triangle's rows show, the earlier merged with the later, is what the whole shows.
    struct RowsFound {
        double best = 0.0, mustBest = 0.0;
        int32_t bestIndex = -1, mustIndex = -1;
        bool markedCorner[3] = {false, false, false};
        bool coversInland = false, coversOpenSea = false;

        void Merge(const RowsFound& later) {
            if (later.bestIndex >= 0 && (bestIndex < 0 || later.best > best)) {
                best = later.best;
                bestIndex = later.bestIndex;
            }
            if (later.mustIndex >= 0 && (mustIndex < 0 || later.mustBest > mustBest)) {
                mustBest = later.mustBest;
                mustIndex = later.mustIndex;
            }
            for (int k = 0; k < 3; ++k) markedCorner[k] = markedCorner[k] || later.markedCorner[k];
            coversInland = coversInland || later.coversInland;
            coversOpenSea = coversOpenSea || later.coversOpenSea;
        }
    };

    // Scans the rows rowFrom..rowTo (v) of the triangle of corners c into found; false when
    // the progress asked to stop (found is then of no use).
    bool ScanRows(const int32_t* c, int32_t rowFrom, int32_t rowTo, ScanContext& context,
                  RowsFound& found) {
        const double za = HeightKm(c[0]), zb = HeightKm(c[1]), zc = HeightKm(c[2]);
        const bool sea = IsSeaTriangle(c);
        const bool coastRule = !sea && !coast_.Empty();
        const bool landCorner = IsLand(za) || IsLand(zb) || IsLand(zc);
        double best = 0.0, mustBest = 0.0;
        int32_t bestIndex = -1, mustIndex = -1;  // the farthest point marked, if any
        bool markedCorner[3] = {false, false, false};
        bool coversInland = false, coversOpenSea = false;
        TriangleRows rows(*this, c, rowFrom, rowTo);
        const double gu = rows.gu;
        int32_t v = 0, first = 0, last = 0;
        double base = 0.0;
        // A row is the unit of work that is counted, so that even the first two triangles,
        // which cover the whole area, hear a request to stop. Counted here and added to the
        // context's count at the end: a count through a pointer would be stored each row.
        int64_t scanned = 0;
        int64_t reportAt = context.reports ? nextReport_ - work_ : INT64_MAX;
        while (rows.Next(v, first, last, base)) {
            scanned += 1 + std::max(last - first, 0);
            if (scanned >= reportAt) {
                work_ += scanned;
                scanned = 0;
                if (!Report()) return false;
                reportAt = nextReport_ - work_;
            }
            if (!context.reports && stop_.load(std::memory_order_relaxed)) return false;
            if (first > last) continue;
            const int32_t rowStart = (field_.rows - 1 - v) * field_.cols;
            const float* row = field_.heightsKm + rowStart;
            if (sea) {
                for (int32_t u = first; u <= last; ++u) {
                    const double h = row[u];
                    if (!IsLand(h)) continue;
                    const double error = std::fabs(base + gu * u - h);
                    if (bestIndex < 0 || error > best) {
                        best = error;
                        bestIndex = rowStart + u;
                    }
                }
            } else if (measure_) {
                // The column counted as a double too: the same values as converting u, one
                // conversion fewer a point.
                double column = first;
                for (int32_t u = first; u <= last; ++u, column += 1.0) {
                    const double error = std::fabs(base + gu * column - row[u]);
                    // The corners are on the surface; their rounding must not make them
                    // candidates (rare: only an improvement is checked).
                    if (error > best && !rows.IsCorner(u, v)) {
                        best = error;
                        bestIndex = rowStart + u;
                    }
                }
            }
            if (!coastRule) continue;
            const int32_t gridRow = field_.rows - 1 - v;
            if (landCorner) {
                // Open sea is rare under a land corner: a row's words are tested, not its
                // points.
                const uint64_t* marks = coast_.OpenSeaRow(gridRow);
                for (int32_t u = FirstBitIn(marks, first, last); u >= 0;
                     u = FirstBitIn(marks, u + 1, last)) {
                    const int corner = CornerAt(c, u, v);
                    if (corner >= 0) {
                        markedCorner[corner] = true;
                        continue;
                    }
                    const double error = std::fabs(base + gu * u - row[u]);
                    if (mustIndex < 0 || error > mustBest) {
                        mustBest = error;
                        mustIndex = rowStart + u;
                    }
                }
                continue;
            }
            // Three sea corners (the sea kept): the land covered, and whether inland or open
            // sea is.
            coversInland = coversInland || FirstBitIn(coast_.InlandRow(gridRow), first, last) >= 0;
            coversOpenSea =
                coversOpenSea || FirstBitIn(coast_.OpenSeaRow(gridRow), first, last) >= 0;
            for (int32_t u = first; u <= last; ++u) {
                const double h = row[u];
                if (!IsLand(h)) continue;
                const double error = std::fabs(base + gu * u - h);
                if (mustIndex < 0 || error > mustBest) {
                    mustBest = error;
                    mustIndex = rowStart + u;
                }
            }
        }
        *context.work += scanned;
        found.best = best;
        found.bestIndex = bestIndex;
        found.mustBest = mustBest;
        found.mustIndex = mustIndex;
        for (int k = 0; k < 3; ++k) found.markedCorner[k] = markedCorner[k];
        found.coversInland = coversInland;
        found.coversOpenSea = coversOpenSea;
        return true;
    }

    // The candidate of triangle t from what its rows show, left in its record; returns whether
    // it must be inserted, result gets the distances.
    bool Choose(int32_t t, const RowsFound& found, ScanResult& result) {
        const int32_t* c = tri_[t].corner;
        const bool sea = IsSeaTriangle(c);
        const bool coastRule = !sea && !coast_.Empty();
        const bool landCorner =
            IsLand(HeightKm(c[0])) || IsLand(HeightKm(c[1])) || IsLand(HeightKm(c[2]));
        const int32_t eu[3] = {point_[c[0]].u, point_[c[1]].u, point_[c[2]].u};
        const int32_t ev[3] = {point_[c[0]].v, point_[c[1]].v, point_[c[2]].v};
        const bool* markedCorner = found.markedCorner;
        int32_t mustIndex = found.mustIndex;
        double mustBest = found.mustBest;
        result.errorKm = found.best;
        if (sea) {
            tri_[t].candidate = found.bestIndex;
            result.mustKm = found.best;
            return found.bestIndex >= 0;
        }
        const bool crossed =
            mustIndex >= 0 || markedCorner[0] || markedCorner[1] || markedCorner[2];
        if (landCorner && crossed) {
            // Open sea under a land corner: the point inserted is one of the band along the
            // coast, where the line from the open sea (the farthest point inside, else a corner)
            // to the nearest land corner crosses it. Open sea itself would only make more edges
            // from land to open sea; the band's points, once in, leave no room for one.
            int32_t from = mustIndex;
            for (int k = 0; k < 3 && from < 0; ++k) {
                if (markedCorner[k]) from = (field_.rows - 1 - ev[k]) * field_.cols + eu[k];
            }
            const int32_t fu = from % field_.cols, fv = field_.rows - 1 - from / field_.cols;
            int64_t nearest = INT64_MAX;
            int to = 0;
            for (int k = 0; k < 3; ++k) {
                const int64_t du = eu[k] - fu, dv = ev[k] - fv;
                if (IsLand(HeightKm(c[k])) && du * du + dv * dv < nearest) {
                    nearest = du * du + dv * dv;
                    to = k;
                }
            }
            mustIndex = BandPointToward(fu, fv, eu[to], ev[to]);
            mustBest = 0.0;
        }
        // Three sea corners over land: only within the band along the coast (land and open sea
        // both under it, or inland, must not be); the farthest land point must be inserted.
        if (coastRule && !landCorner && !found.coversInland && !found.coversOpenSea) mustIndex = -1;
        if (mustIndex >= 0) {
            tri_[t].candidate = mustIndex;
            result.mustKm = mustBest;
            return true;
        }
        tri_[t].candidate = found.bestIndex;
        return false;
    }

    // A point of the band along the coast (neither open sea nor inland) that is not yet a
    // vertex, near the line from grid point (fu, fv) (open sea) to (tu, tv) (land), as grid
    // index: the first point along the line, stepped a row or column at a time, that is not
    // open sea, or else a neighbour of it in the band, or the same for the points after it;
    // -1 when every one is a vertex already. Points in (u, v).
    int32_t BandPointToward(int32_t fu, int32_t fv, int32_t tu, int32_t tv) const {
        const int64_t du = tu - fu, dv = tv - fv;
        const int64_t steps = std::max(du < 0 ? -du : du, dv < 0 ? -dv : dv);
        for (int64_t i = 1; i <= steps; ++i) {
            // Rounded to the nearest point of the line.
            const int32_t u = static_cast<int32_t>(fu + FloorDiv(2 * i * du + steps, 2 * steps));
            const int32_t v = static_cast<int32_t>(fv + FloorDiv(2 * i * dv + steps, 2 * steps));
            const int32_t row = field_.rows - 1 - v;
            if (coast_.OpenSea(row, u)) continue;
            for (int k = 0; k < 9; ++k) {
                // The point itself first, then its neighbours.
                const int32_t nu = u + kAround[k][0], nr = row + kAround[k][1];
                if (nu < 0 || nu >= field_.cols || nr < 0 || nr >= field_.rows) continue;
                if (coast_.OpenSea(nr, nu) || coast_.Inland(nr, nu)) continue;
                const int32_t index = nr * field_.cols + nu;
                if (!IsVertex(index)) return index;
            }
        }
        return -1;
    }

    bool IsVertex(int32_t gridIndex) const {
        return (vertex_[static_cast<size_t>(gridIndex) >> 6] >> (gridIndex & 63)) & 1;
    }

    // Asks the progress whether to go on, telling it the part reached so far.
    bool Poll() { return progress_ == nullptr || (!stopped_ && Report()); }

    // Tells the progress the part done: the largest of the triangles' share of the most any
    // triangulation of the area has, the budget's share spent and the bound's share of the
    // largest error left (work grows about as the inverse of the error); never falling, below
    // 1 until the end. False when it asks to stop.
    bool Report() {
        nextReport_ = work_ + kReportWork;
        const double cells = static_cast<double>(field_.cols - 1) * (field_.rows - 1);
        double part = std::max(reported_, TriangleCount() / (2.0 * cells));
        if (budget_ > 0) part = std::max(part, TriangleCount() / static_cast<double>(budget_));
        if (boundKm_ > 0.0 && !heap_.empty() && heap_[0].key > 0.0 && heap_[0].key < 1e6) {
            part = std::max(part, boundKm_ / heap_[0].key);
        }
        reported_ = std::min(part, 0.99);
        stopped_ = !progress_->Advance(reported_);
        if (stopped_) stop_.store(true, std::memory_order_relaxed);
        return !stopped_;
    }

    // Which corner of c is (u, v), or -1.
    int CornerAt(const int32_t* c, int32_t u, int32_t v) const {
        for (int k = 0; k < 3; ++k) {
            if (point_[c[k]].u == u && point_[c[k]].v == v) return k;
        }
        return -1;
    }

    // A binary max-heap of triangles by their key, the key beside the triangle so that sifting
    // reads one array; each triangle's place is kept so that a changed one can be taken out.
    struct HeapEntry {
        double key;
        int32_t triangle;
    };
    void Place(size_t i, HeapEntry entry) {
        heap_[i] = entry;
        heapPlace_[entry.triangle] = static_cast<int32_t>(i);
    }
    void SiftUp(size_t i) {
        const HeapEntry entry = heap_[i];
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (heap_[parent].key >= entry.key) break;
            Place(i, heap_[parent]);
            i = parent;
        }
        Place(i, entry);
    }
    void SiftDown(size_t i) {
        const HeapEntry entry = heap_[i];
        const size_t count = heap_.size();
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= count) break;
            if (child + 1 < count && heap_[child + 1].key > heap_[child].key) ++child;
            if (heap_[child].key <= entry.key) break;
            Place(i, heap_[child]);
            i = child;
        }
        Place(i, entry);
    }
    void HeapPush(int32_t t, double key) {
        heap_.push_back({key, t});
        SiftUp(heap_.size() - 1);
    }
    void HeapRemove(int32_t t) {
        const size_t i = static_cast<size_t>(heapPlace_[t]);
        heapPlace_[t] = -1;
        const HeapEntry last = heap_.back();
        heap_.pop_back();
        if (i == heap_.size()) return;
        Place(i, last);
        SiftDown(i);
        SiftUp(static_cast<size_t>(heapPlace_[last.triangle]));
    }

    static constexpr int32_t kPending = -2;
    // A point and its eight neighbours, as (column, row) steps.
    static constexpr int32_t kAround[9][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                              {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Work between reports, in grid points measured (a row counts as one more): about a
    // millisecond of scanning. An insertion counts as kInsertionWork points, and a flip, which
    // takes two triangles out of the heap, as kFlipWork: a stretch of many flips
    // took 30 ms between two reports of the DEM mosaic when flips were not counted.
    static constexpr int64_t kReportWork = int64_t{1} << 20;
    static constexpr int64_t kInsertionWork = 256;
    static constexpr int64_t kFlipWork = 256;
    // Triangles taken between two questions whether to go on (a few milliseconds at most).
    static constexpr int32_t kTakeStep = (1 << 18) - 1;
    // A field of fewer points than this is simplified on one thread; pending triangles of
    // fewer points than kSharedScan between them are scanned on one.
    static constexpr int64_t kSharedField = int64_t{1} << 16;
    static constexpr int64_t kSharedScan = 16384;
    // The points of a part of a shared scan: a few tens of microseconds of work.
    static constexpr int64_t kPartPoints = 8192;

    const HeightField& field_;
    const bool dropSea_;
    const double landFromKm_;
    const bool measure_;  // false with exaggeration 0: every surface is exact
    const double boundKm_;
    const int64_t budget_;
    const CoastBand coast_;
    // A bit a grid point: whether it is a vertex (row-major, as grid indices).
    std::vector<uint64_t> vertex_;
    Progress* const progress_;
    int64_t work_ = 0;
    int64_t nextReport_;  // the work at which to report next; never reached without progress
    double reported_ = 0.0;
    bool stopped_ = false;
    std::atomic<bool> stop_{false};    // stopped_, for the helper's scans
    std::vector<ScanResult> results_;  // of the pending triangles' scans
    std::vector<ScanPart> parts_;      // of a shared flush
    std::vector<RowsFound> found_;     // ... and what each found
    std::optional<HelperThread> helper_;

    // A point: its place, and its height kept beside it, which every scan of a triangle reads
    // for its three corners (from the grid they were three more reads far apart; 7 % of the
    // DEM mosaic's simplification waited for them).
    struct Point {
        int32_t u, v;
        float heightKm;
    };
    static_assert(sizeof(Point) == 12, "a point is 12 bytes");
    // A triangle: its corners counter-clockwise, the twin of each of its half-edges (-1 on the
    // area's edge) and the grid index of the point to insert next (-1 for none). One record,
    // not one array a field: the triangles are visited in no spatial order. Its place in the
    // heap (-1 outside, kPending while it waits to be scanned) is kept apart, packed: a heap
    // operation moves a dozen entries and writes each one's place, and the places of the DEM
    // mosaic's 1.2 M triangles take 4.7 MB, which the cache holds, where the records take 34.
    struct TriangleRecord {
        int32_t corner[3];
        int32_t twin[3];
        int32_t candidate;
        float errorKm;  // the largest distance found under it, rounded up
    };
    static_assert(sizeof(TriangleRecord) == 32, "a triangle is 32 bytes");
    BlockArray<int32_t> heapPlace_;
    BlockArray<Point> point_;
    BlockArray<TriangleRecord> tri_;
    BlockArray<HeapEntry> heap_;
    std::vector<int32_t> pending_, stack_;
};

}  // namespace

SimplifyCost SimplifyCostCeiling(int32_t cols, int32_t rows, const SimplifyOptions& options) {
    SimplifyCost cost;
    if (cols < 2 || rows < 2) return cost;
    const int64_t gridPoints = int64_t{cols} * rows;
    const int64_t gridTriangles = 2 * int64_t{cols - 1} * (rows - 1);
    cost.triangles = options.maxTriangles > 0
                         ? std::min(std::max<int64_t>(options.maxTriangles, 2), gridTriangles)
                         : gridTriangles;
    // A triangulation of points with b of them on the area's edge has 2 p - 2 - b triangles.
    const int64_t points = std::min(gridPoints, cost.triangles / 2 + cols + rows);
    // Blocks are whole: a block more of each array, and the vectors that grow by doubling
    // (the triangles waiting to be scanned, the flips to check) a megabyte between them.
    const auto blocks = [](int64_t count, uint64_t size) {
        const uint64_t block = uint64_t{1} << 16;
        return (static_cast<uint64_t>(count) / block + 1) * block * size;
    };
    const uint64_t words = static_cast<uint64_t>(cols + 63) / 64;
    const uint64_t gridBits = static_cast<uint64_t>(gridPoints + 63) / 64 * 8;
    // The coast's two marks a point, and the rows they are made from.
    const uint64_t coast = 2 * words * 8 * static_cast<uint64_t>(rows) + 7 * words * 8;
    // While refining: the triangles (a record of 32 bytes, a place in the heap of 4), the heap,
    // the points; while the mesh is taken (the heap and the places given up first), the
    // triangles and the points still held beside the mesh's arrays.
    const uint64_t records = blocks(cost.triangles, 32);
    const uint64_t refining = records + blocks(cost.triangles, 4) + blocks(cost.triangles, 16);
    const uint64_t taking = records + 12 * static_cast<uint64_t>(cost.triangles) +
                            4 * static_cast<uint64_t>(points) + gridBits / 2;
    cost.bytes = std::max(refining, taking) + blocks(points, 12) + gridBits + coast + (1u << 20);
    return cost;
}

Result<SimplifiedMesh> SimplifyHeightField(const HeightField& field,
                                           const SimplifyOptions& options) {
    if (field.cols < 2 || field.rows < 2 || field.heightsKm == nullptr) return SimplifiedMesh{};
    try {
        GreedyTriangulation triangulation(field, options);
        if (!triangulation.Run()) return CancelledFault();
        SimplifiedMesh mesh;
        if (!triangulation.Take(options.exaggeration, mesh) || !triangulation.Finish()) {
            return CancelledFault();
        }
        return mesh;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    }
}
