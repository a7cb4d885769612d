#include "HeightGaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TerrainGrid.h"

namespace {

// A grid of heights in km, row-major.
struct Heights {
    int32_t cols = 0;
    int32_t rows = 0;
    std::vector<float> h;
    PointBits noData;  // the points the fill left without data

    float& At(int32_t c, int32_t r) { return h[static_cast<std::size_t>(r) * cols + c]; }
    float At(int32_t c, int32_t r) const { return h[static_cast<std::size_t>(r) * cols + c]; }
    bool WithoutData(int32_t c, int32_t r) const {
        return noData.Has(static_cast<std::size_t>(r) * cols + c);
    }
    void Fill(bool keepGaps) { FillHeightGaps(h.data(), cols, rows, keepGaps, &noData); }
};

// The ground the maps below stand on: a tilted plane, every point a different height.
float Ground(int32_t c, int32_t r) {
    return 0.1f + 0.01f * static_cast<float>(c) + 0.003f * static_cast<float>(r);
}

// A grid drawn as text, one string a row: '.' ground, 'w' inland water without a height,
// 'd' no data, 's' sea, 'u' a cell no tile covers.
Heights FromMap(const std::vector<std::string>& map) {
    Heights g;
    g.rows = static_cast<int32_t>(map.size());
    g.cols = static_cast<int32_t>(map[0].size());
    g.h.resize(static_cast<std::size_t>(g.cols) * g.rows);
    for (int32_t r = 0; r < g.rows; ++r) {
        for (int32_t c = 0; c < g.cols; ++c) {
            const char m = map[r][c];
            g.At(c, r) = m == 'w'   ? kWaterGapKm
                         : m == 'd' ? kDataGapKm
                         : m == 's' ? kNoHeightKm
                         : m == 'u' ? kUncoveredKm
                                    : Ground(c, r);
        }
    }
    return g;
}

bool IsMarker(float h) {
    return h == kWaterGapKm || h == kDataGapKm;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The lowest and highest height beside the region of 4-connected markers that holds (c, r),
// in the grid before filling.
struct Range {
    float lowest = 1e30f;
    float highest = -1e30f;
    bool any = false;
};
Range RangeAround(const Heights& before, int32_t c0, int32_t r0) {
    Range range;
    std::vector<bool> seen(before.h.size(), false);
    std::vector<std::pair<int32_t, int32_t>> stack{{c0, r0}};
    seen[static_cast<std::size_t>(r0) * before.cols + c0] = true;
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        const int32_t dc[] = {-1, 1, 0, 0};
        const int32_t dr[] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            const int32_t nc = c + dc[k];
            const int32_t nr = r + dr[k];
            if (nc < 0 || nr < 0 || nc >= before.cols || nr >= before.rows) continue;
            const float v = before.At(nc, nr);
            if (IsMarker(v)) {
                const std::size_t at = static_cast<std::size_t>(nr) * before.cols + nc;
                if (!seen[at]) stack.push_back({nc, nr});
                seen[at] = true;
            } else if (v != kNoHeightKm) {
                range.lowest = std::min(range.lowest, v);
                range.highest = std::max(range.highest, v);
                range.any = true;
            }
        }
    }
    return range;
}

// Every point that was a marker is either filled within the range beside its region or
// kNoHeightKm; every other point is as it was. Returns how many points were filled.
int CheckFilled(const Heights& before, const Heights& after) {
    int filled = 0;
    for (int32_t r = 0; r < before.rows; ++r) {
        for (int32_t c = 0; c < before.cols; ++c) {
            const float b = before.At(c, r);
            const float a = after.At(c, r);
            if (b == kUncoveredKm) {
                EXPECT_EQ(a, kNoHeightKm) << c << "," << r << " uncovered, yet given a height";
                continue;
            }
            if (!IsMarker(b)) {
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c << "," << r << " changed";
                continue;
            }
            EXPECT_FALSE(IsMarker(a)) << c << "," << r << " still a marker";
            if (a == kNoHeightKm) continue;
            const Range range = RangeAround(before, c, r);
            EXPECT_TRUE(range.any) << c << "," << r << " filled with nothing beside it";
            EXPECT_GE(a, range.lowest) << c << "," << r;
            EXPECT_LE(a, range.highest) << c << "," << r;
            ++filled;
        }
    }
    return filled;
}

// Which points the rules fill: each case a map, and the map of what it becomes, 'f' where a
// point is filled, 's' where it has no height as the sea, 'n' where it has no height and no
// data (the sea marker, and a mark of its own); ground stays as it was.
TEST(FillHeightGaps, FillsWhatIsEnclosedAndKeepsTheRestWithoutHeight) {
    const struct {
        const char* name;
        std::vector<std::string> map;
        std::vector<std::string> expected;
    } cases[] = {
        {"a lake of no data inside land is filled",
         {".......", "..ddd..", "..ddd..", "...d...", "......."},
         {".......", "..fff..", "..fff..", "...f...", "......."}},
        {"no data reaching the grid's edge stays, the whole region",
         {".......", "..ddd..", "..ddddd", "......."},
         {".......", "..nnn..", "..nnnnn", "......."}},
        {"no data touching the sea stays, the whole region",
         {"......", ".dd...", "..dds.", "....s.", "......"},
         {"......", ".nn...", "..nns.", "....s.", "......"}},
        {"no data touching the sea only corner to corner is enclosed",
         {"......", ".dd...", "...s..", "......"},
         {"......", ".ff...", "...s..", "......"}},
        {"inland water is filled beside the sea and at the grid's edge",
         {".w....", ".ww...", "..wwss", "...w.s"},
         {".f....", ".ff...", "..ffss", "...f.s"}},
        {"no data beside inland water that reaches the sea is enclosed",
         {".......", ".dd....", ".ddwwws", "......."},
         {".......", ".ff....", ".fffffs", "......."}},
        {"inland water with no height beside it stays",
         {"sss...", "sws...", "sss..."},
         {"sss...", "sns...", "sss..."}},
        {"two kinds of gap fill together",
         {"....", ".wd.", ".dw.", "...."},
         {"....", ".ff.", ".ff.", "...."}},
        {"a grid of gaps alone keeps no height", {"wwd", "ddw"}, {"nnn", "nnn"}},
        {"a cell no tile covers has no data, and opens a gap beside it",
         {"......", ".dduu.", "...uu.", "......"},
         {"......", ".nnnn.", "...nn.", "......"}},
        {"inland water beside a cell no tile covers is filled",
         {"......", ".wwuu.", "......"},
         {"......", ".ffnn.", "......"}},
        {"the sea beside a cell no tile covers stays the sea",
         {"ssuu..", "ssuu..", "......"},
         {"ssnn..", "ssnn..", "......"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Heights before = FromMap(c.map);
        Heights after = before;
        after.Fill(false);
        CheckFilled(before, after);
        for (int32_t r = 0; r < before.rows; ++r) {
            for (int32_t col = 0; col < before.cols; ++col) {
                const char e = c.expected[r][col];
                const float a = after.At(col, r);
                EXPECT_EQ(after.WithoutData(col, r), e == 'n') << col << "," << r;
                if (e == 's' || e == 'n') {
                    EXPECT_EQ(a, kNoHeightKm) << col << "," << r;
                } else if (e == 'f') {
                    EXPECT_NE(a, kNoHeightKm) << col << "," << r;
                }
            }
        }
    }
}

// With keepGaps nothing is filled: every marker, of any kind, ends without a height and
// without data; the sea stays the sea.
TEST(FillHeightGaps, KeepGapsLeavesEveryGapWithoutHeight) {
    const Heights before = FromMap({".......", "..ddd..", ".wwdd.u", "...d..s", "......w"});
    Heights after = before;
    after.Fill(true);
    for (std::size_t k = 0; k < before.h.size(); ++k) {
        const bool marker = IsMarker(before.h[k]) || before.h[k] == kUncoveredKm;
        EXPECT_EQ(after.h[k], marker ? kNoHeightKm : before.h[k]) << k;
        EXPECT_EQ(after.noData.Has(k), marker) << k;
    }
}

// The points a fill leaves without data, found here the slow way from the rules, for grids of
// every marker made at random: gaps of データなし in runs long enough that whole blocks of the
// fill's scans are gaps, cells no tile covers in patches, the sea and inland water.
TEST(FillHeightGaps, MarksWithoutDataWhatTheRulesLeaveWithoutHeight) {
    std::mt19937 random(25);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Heights before;
        before.cols = 150 + round * 7;
        before.rows = 40;
        const std::size_t count = static_cast<std::size_t>(before.cols) * before.rows;
        before.h.resize(count);
        for (int32_t r = 0; r < before.rows; ++r)
            for (int32_t c = 0; c < before.cols; ++c) before.At(c, r) = Ground(c, r);
        const float kinds[] = {kDataGapKm, kDataGapKm, kWaterGapKm, kNoHeightKm, kUncoveredKm};
        for (int run = 0; run < 60; ++run) {
            const float kind = kinds[random() % 5];
            const int32_t r0 = static_cast<int32_t>(random() % before.rows);
            const int32_t c0 = static_cast<int32_t>(random() % before.cols);
            const int32_t wide = 1 + static_cast<int32_t>(random() % 100);
            const int32_t high = 1 + static_cast<int32_t>(random() % 4);
            for (int32_t r = r0; r < std::min(before.rows, r0 + high); ++r)
                for (int32_t c = c0; c < std::min(before.cols, c0 + wide); ++c)
                    before.At(c, r) = kind;
        }
        // The rules: cells no tile covers have no data; a region of データなし that reaches the
        // edge or a point without height has none; then every region of markers left with no
        // height beside it has none.
        std::vector<char> none(count, 0);
        std::vector<float> h = before.h;
        for (std::size_t k = 0; k < count; ++k) {
            if (h[k] == kUncoveredKm) {
                h[k] = kNoHeightKm;
                none[k] = 1;
            }
        }
        const auto region = [&](std::size_t start, auto inside) {
            std::vector<std::size_t> points{start}, stack{start};
            std::vector<char> seen(count, 0);
            seen[start] = 1;
            while (!stack.empty()) {
                const std::size_t k = stack.back();
                stack.pop_back();
                const int32_t c = static_cast<int32_t>(k % before.cols);
                const int32_t r = static_cast<int32_t>(k / before.cols);
                const int32_t dc[] = {-1, 1, 0, 0}, dr[] = {0, 0, -1, 1};
                for (int n = 0; n < 4; ++n) {
                    const int32_t nc = c + dc[n], nr = r + dr[n];
                    if (nc < 0 || nr < 0 || nc >= before.cols || nr >= before.rows) continue;
                    const std::size_t m = static_cast<std::size_t>(nr) * before.cols + nc;
                    if (seen[m] || !inside(h[m])) continue;
                    seen[m] = 1;
                    points.push_back(m);
                    stack.push_back(m);
                }
            }
            return points;
        };
        const auto besideWhere = [&](const std::vector<std::size_t>& points, auto test) {
            for (const std::size_t k : points) {
                const int32_t c = static_cast<int32_t>(k % before.cols);
                const int32_t r = static_cast<int32_t>(k / before.cols);
                if (test(c - 1, r) || test(c + 1, r) || test(c, r - 1) || test(c, r + 1))
                    return true;
            }
            return false;
        };
        const auto at = [&](int32_t c, int32_t r) {
            return h[static_cast<std::size_t>(r) * before.cols + c];
        };
        for (std::size_t k = 0; k < count; ++k) {
            if (h[k] != kDataGapKm) continue;
            const std::vector<std::size_t> points =
                region(k, [](float v) { return v == kDataGapKm; });
            const bool open = besideWhere(points, [&](int32_t c, int32_t r) {
                return c < 0 || r < 0 || c >= before.cols || r >= before.rows ||
                       at(c, r) == kNoHeightKm;
            });
            for (const std::size_t m : points) {
                h[m] = open ? kNoHeightKm : kWaterGapKm;  // an enclosed one fills as water does
                none[m] = open ? 1 : 0;
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (h[k] != kWaterGapKm) continue;
            const std::vector<std::size_t> points =
                region(k, [](float v) { return v == kWaterGapKm; });
            const bool banks = besideWhere(points, [&](int32_t c, int32_t r) {
                return c >= 0 && r >= 0 && c < before.cols && r < before.rows &&
                       at(c, r) > kWaterGapKm && at(c, r) != kNoHeightKm;
            });
            for (const std::size_t m : points) {
                h[m] = banks ? 0.0f : kNoHeightKm;
                none[m] = banks ? 0 : 1;
            }
        }
        Heights after = before;
        after.Fill(false);
        CheckFilled(before, after);
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const bool marked = after.noData.Has(k);
            if (marked != (none[k] != 0) && ++wrong <= 5) {
                ADD_FAILURE() << "point " << k % before.cols << "," << k / before.cols
                              << (marked ? " marked without data" : " not marked");
            }
            if (marked) {
                EXPECT_EQ(after.h[k], kNoHeightKm) << k;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// A grid without a marker is left bit for bit as it was, sea and all, either way.
TEST(FillHeightGaps, GridWithoutGapsIsLeftAsItIs) {
    Heights g;
    g.cols = 300;
    g.rows = 7;  // more points than one block of the scan, and a partial last block
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(-0.5f, 4.0f);
    for (int k = 0; k < g.cols * g.rows; ++k)
        g.h.push_back(k % 11 == 0 ? kNoHeightKm : height(random));
    for (bool keepGaps : {false, true}) {
        Heights after = g;
        after.Fill(keepGaps);
        EXPECT_TRUE(SameBits(after.h, g.h)) << keepGaps;
        EXPECT_EQ(after.noData.Bytes(), 0u) << "room taken for points without data";
    }
    Heights empty;
    FillHeightGaps(nullptr, 0, 0, false);  // nothing to do, nothing touched
    FillHeightGaps(empty.h.data(), 5, -1, false);
}

// A single missing point takes the mean of its neighbours (those beyond the edge, and the sea,
// left out), within float precision, wherever it lies.
TEST(FillHeightGaps, SingleMissingPointTakesItsNeighboursMean) {
    const struct {
        const char* name;
        std::vector<std::string> map;
        int32_t c, r;
    } cases[] = {
        {"no data inside land", {"...", ".d.", "..."}, 1, 1},
        {"inland water inside land", {"....", "..w.", "...."}, 2, 1},
        {"inland water on the edge", {".w..", "....", "...."}, 1, 0},
        {"inland water in a corner", {"....", "...w"}, 3, 1},
        {"inland water beside the sea", {"....", ".ws.", "...."}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heights g = FromMap(c.map);
        // Rough ground, so that a mean of the wrong neighbours shows.
        const float rough[] = {0.731f, 0.012f, 2.504f, 1.377f, 0.0625f, 3.09f, 0.4f, 1.0f};
        for (std::size_t k = 0; k < g.h.size(); ++k) {
            if (g.h[k] != kNoHeightKm && !IsMarker(g.h[k])) g.h[k] = rough[k % 8] + 0.001f * k;
        }
        double sum = 0.0;
        int count = 0;
        const int32_t dc[] = {-1, 1, 0, 0};
        const int32_t dr[] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            const int32_t nc = c.c + dc[k];
            const int32_t nr = c.r + dr[k];
            if (nc < 0 || nr < 0 || nc >= g.cols || nr >= g.rows) continue;
            if (g.At(nc, nr) == kNoHeightKm) continue;
            sum += g.At(nc, nr);
            ++count;
        }
        g.Fill(false);
        EXPECT_FLOAT_EQ(g.At(c.c, c.r), static_cast<float>(sum / count));
    }
}

// The filled surface is the membrane one: over a plane, whatever the region's shape, it is the
// plane itself (a start that only leans on the nearest heights would bend it); where a region
// meets the grid's edge the surface runs on freely (the plane rises along the edge only, so a
// free edge keeps it; one held at a fixed height would bend it).
TEST(FillHeightGaps, FilledSurfaceIsTheMembraneOverAPlane) {
    const struct {
        const char* name;
        int32_t cols, rows;
        bool water;  // inland water, which may reach the edge, or no data inside
        int32_t firstCol, lastCol, firstRow, lastRow;
    } cases[] = {
        {"a wide lake", 48, 36, false, 4, 43, 3, 32},
        {"a thin river along the grid's north edge", 40, 12, true, 5, 34, 0, 2},
        {"a river across the whole grid", 30, 25, true, 12, 14, 0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heights g;
        g.cols = c.cols;
        g.rows = c.rows;
        const auto plane = [&](int32_t col) { return 0.2f + 0.004f * static_cast<float>(col); };
        for (int32_t r = 0; r < g.rows; ++r) {
            for (int32_t col = 0; col < g.cols; ++col) {
                const bool gap =
                    col >= c.firstCol && col <= c.lastCol && r >= c.firstRow && r <= c.lastRow;
                g.h.push_back(gap ? (c.water ? kWaterGapKm : kDataGapKm) : plane(col));
            }
        }
        const Heights before = g;
        g.Fill(false);
        EXPECT_EQ(CheckFilled(before, g),
                  (c.lastCol - c.firstCol + 1) * (c.lastRow - c.firstRow + 1));
        for (int32_t r = c.firstRow; r <= c.lastRow; ++r) {
            for (int32_t col = c.firstCol; col <= c.lastCol; ++col) {
                EXPECT_NEAR(g.At(col, r), plane(col), 2e-5) << col << "," << r;
            }
        }
    }
}

// On rough ground, around regions of every shape (long and winding, wide, one point across),
// no filled height leaves the range of the heights beside its own region, and the surface is
// settled: each filled point is the mean of its neighbours (beyond the edge and the sea left
// out) to within a few millimetres.
TEST(FillHeightGaps, FilledHeightsStayWithinTheirBanks) {
    std::mt19937 random(18);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Heights g;
        g.cols = 90;
        g.rows = 70;
        std::uniform_real_distribution<float> ground(0.0f, 1.5f);
        for (int k = 0; k < g.cols * g.rows; ++k) g.h.push_back(ground(random));
        // Winding rivers one or two points wide, from edge to edge.
        for (int river = 0; river < 3; ++river) {
            int32_t c = std::uniform_int_distribution<int32_t>(0, g.cols - 1)(random);
            for (int32_t r = 0; r < g.rows; ++r) {
                const int32_t step = std::uniform_int_distribution<int32_t>(-3, 3)(random);
                const int32_t next = std::clamp(c + step, 0, g.cols - 1);
                for (int32_t k = std::min(c, next); k <= std::max(c, next); ++k)
                    g.At(k, r) = kWaterGapKm;
                c = next;
            }
        }
        // Lakes of no data and of water, some on higher ground than others, and some sea.
        for (int lake = 0; lake < 5; ++lake) {
            const int32_t c0 = std::uniform_int_distribution<int32_t>(1, g.cols - 20)(random);
            const int32_t r0 = std::uniform_int_distribution<int32_t>(1, g.rows - 20)(random);
            const int32_t w = std::uniform_int_distribution<int32_t>(2, 18)(random);
            const float lift = 0.3f * static_cast<float>(lake);
            for (int32_t r = r0 - 1; r <= r0 + w; ++r) {
                for (int32_t c = c0 - 1; c <= c0 + w; ++c) {
                    if (!IsMarker(g.At(c, r))) g.At(c, r) += lift;
                }
            }
            for (int32_t r = r0; r < r0 + w; ++r) {
                for (int32_t c = c0; c < c0 + w; ++c) {
                    if ((c - c0 - w / 2) * (c - c0 - w / 2) + (r - r0 - w / 2) * (r - r0 - w / 2) <=
                        w * w / 4)
                        g.At(c, r) = lake % 2 ? kDataGapKm : kWaterGapKm;
                }
            }
        }
        for (int k = 0; k < 40; ++k) {
            g.h[std::uniform_int_distribution<std::size_t>(0, g.h.size() - 1)(random)] =
                kNoHeightKm;
        }
        const Heights before = g;
        g.Fill(false);
        EXPECT_GT(CheckFilled(before, g), 100);
        for (int32_t r = 0; r < g.rows; ++r) {
            for (int32_t c = 0; c < g.cols; ++c) {
                if (!IsMarker(before.At(c, r)) || g.At(c, r) == kNoHeightKm) continue;
                double sum = 0.0;
                int count = 0;
                const int32_t dc[] = {-1, 1, 0, 0};
                const int32_t dr[] = {0, 0, -1, 1};
                for (int k = 0; k < 4; ++k) {
                    const int32_t nc = c + dc[k];
                    const int32_t nr = r + dr[k];
                    if (nc < 0 || nr < 0 || nc >= g.cols || nr >= g.rows) continue;
                    if (g.At(nc, nr) == kNoHeightKm) continue;
                    sum += g.At(nc, nr);
                    ++count;
                }
                EXPECT_NEAR(g.At(c, r), sum / count, 5e-6) << c << "," << r;
            }
        }
    }
}

// A gap of a million points is filled with the membrane its banks span, settled, not a smoothed
// start: the banks and islands of land inside lie on x^2 - y^2, a harmonic surface that the
// membrane of such banks is point for point. A fill cut short by its sweeps, or led off by
// coarser levels that misplace the banks, stays metres off it.
TEST(FillHeightGaps, WideGapTakesTheMembraneOfItsBanks) {
    Heights g;
    g.cols = 1200;
    g.rows = 900;
    const auto surface = [&](int32_t c, int32_t r) {
        const double x = (c - g.cols / 2.0) / g.cols;
        const double y = (r - g.rows / 2.0) / g.cols;
        return static_cast<float>(0.5 + 1.2 * (x * x - y * y));
    };
    for (int32_t r = 0; r < g.rows; ++r) {
        for (int32_t c = 0; c < g.cols; ++c) {
            const bool ring = r == 0 || c == 0 || r + 1 == g.rows || c + 1 == g.cols;
            // Islands: a few squares, and a wall with one gap to pass through.
            const bool island =
                (r % 300 >= 140 && r % 300 < 150 && c % 400 >= 190 && c % 400 < 215) ||
                (c == 600 && r > 100 && r < 800 && r != 450);
            g.h.push_back(ring || island ? surface(c, r) : (c < 300 ? kWaterGapKm : kDataGapKm));
        }
    }
    const Heights before = g;
    g.Fill(false);
    double worst = 0.0;
    for (int32_t r = 0; r < g.rows; ++r) {
        for (int32_t c = 0; c < g.cols; ++c) {
            ASSERT_FALSE(IsMarker(g.At(c, r)));
            worst = std::max(worst, std::fabs(static_cast<double>(g.At(c, r)) - surface(c, r)));
        }
    }
    EXPECT_LT(worst, 1e-5) << "km, the worst point off the membrane";  // a centimetre
    // The range beside the region holds, as everywhere.
    const Range range = RangeAround(before, 1, 1);
    EXPECT_GE(*std::min_element(g.h.begin(), g.h.end()), range.lowest);
    EXPECT_LE(*std::max_element(g.h.begin(), g.h.end()), range.highest);
}

}  // namespace
