#include "ThreeMfWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ModelText.h"
#include "ObjectMaker.h"
#include "PackageCheck.h"
#include "Progress.h"

namespace {

using Corner = ObjectMaker::Corner;

// The twelve facets of a box from low to high, each counter-clockwise seen from outside, its
// corners named by the keys from firstKey (each corner's eight facets give its key again).
void PutBox(ObjectMaker& maker, uint32_t firstKey, Corner low, Corner high) {
    const auto at = [&](int k) {
        return maker.Vertex(firstKey + static_cast<uint32_t>(k), [&] {
            return Corner{k & 1 ? high[0] : low[0], k & 2 ? high[1] : low[1],
                          k & 4 ? high[2] : low[2]};
        });
    };
    // Each side as four corners counter-clockwise from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& s : sides) {
        maker.Facet(at(s[0]), at(s[1]), at(s[2]));
        maker.Facet(at(s[0]), at(s[2]), at(s[3]));
    }
}

std::string Packed(const ThreeMfModel& model) {
    std::string bytes;
    OutputBuffer out(bytes);
    const Fault fault = WriteThreeMfPackage(out, model);
    EXPECT_FALSE(fault) << fault.text;
    EXPECT_TRUE(out.Flush());
    return bytes;
}

std::string Problems(const PackageFacts& facts) {
    std::string text;
    for (const std::string& problem : facts.problems) text += problem + "\n";
    return text;
}

class StopAfter final : public Progress {
  public:
    explicit StopAfter(int reports) : left_(reports) {}
    bool Advance(double) override { return --left_ > 0; }

  private:
    int left_;
};

}  // namespace

// Boxes made into objects and packed: every part an object of shared vertices, closed and
// turned alike, its millimetres as given to the bit, its colours by height, its names and
// metadata as given whatever they hold.
TEST(ThreeMfPackage, PartsPackAsTheCoreAsksAndReadBack) {
    const struct {
        const char* name;
        bool coloured;
        std::string title;
    } cases[] = {
        {"one box, no colours", false, "地形"},
        {"two boxes coloured, a name to escape", true, "a & <b> \"c\" 'd'\x01 の地形"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FacetColours colours;
        if (c.coloured) {
            // Below 5 mm colour 1, from 5 mm colour 2; sides 0.
            colours.fromMm = {-1e30, 5.0};
            colours.bandColour = {1, 2};
            colours.sideColour = 0;
        }
        ThreeMfModel model;
        model.title = c.title;
        model.attribution = "出典：国土地理院 基盤地図情報";
        model.application = "tarnquil test";
        if (c.coloured) {
            model.colours = {
                {"side", {10, 20, 30}}, {"low", {0, 128, 0}}, {"high", {255, 255, 255}}};
        }
        ObjectMaker maker(16, &colours);
        PutBox(maker, 0, {0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 3.25f});
        // Apart from the first (a separate part), and high enough for the second band.
        if (c.coloured) PutBox(maker, 8, {30.5f, 0.1f, 0.0f}, {40.0f, 8.0f, 7.0f});
        EXPECT_EQ(maker.VertexCount(), c.coloured ? 16u : 8u) << "corners not shared";
        maker.TakeParts(c.title, model.objects);
        ASSERT_EQ(model.objects.size(), c.coloured ? 2u : 1u);

        const PackageFacts facts = ReadPackage(Packed(model));
        EXPECT_TRUE(facts.problems.empty()) << Problems(facts);
        EXPECT_EQ(facts.members, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                                           "3D/3dmodel.model"}));
        EXPECT_EQ(facts.unit, "millimeter");
        // As given, but for the control character, which XML cannot carry.
        std::string title = c.title;
        if (title.find('\x01') != std::string::npos) title.erase(title.find('\x01'), 1);
        EXPECT_EQ(facts.metadata.at("Title"), title);
        EXPECT_EQ(facts.metadata.at("Copyright"), "出典：国土地理院 基盤地図情報");
        EXPECT_EQ(facts.metadata.at("Application"), "tarnquil test");
        ASSERT_EQ(facts.objects.size(), model.objects.size());
        ASSERT_EQ(facts.buildItems.size(), model.objects.size());
        for (std::size_t k = 0; k < model.objects.size(); ++k) {
            const ThreeMfObject& given = model.objects[k];
            const PackageObject& read = facts.objects[k];
            EXPECT_EQ(facts.buildItems[k], static_cast<int>(k));
            EXPECT_EQ(read.vertices.size(), 8u);
            ASSERT_EQ(read.triangles.size(), 12u);
            for (std::size_t v = 0; v < read.vertices.size(); ++v) {
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(static_cast<float>(read.vertices[v][axis]),
                              given.positions[3 * v + axis]);
            }
            int tops = 0;
            for (std::size_t t = 0; t < read.triangles.size(); ++t) {
                for (int corner = 0; corner < 3; ++corner)
                    EXPECT_EQ(read.triangles[t][corner], given.indices[3 * t + corner]);
                if (!c.coloured) {
                    EXPECT_EQ(read.colours[t], -1);
                    continue;
                }
                // The two facets on top take the band of their height, the rest the sides'.
                const bool top = read.vertices[read.triangles[t][0]][2] > 0 &&
                                 read.vertices[read.triangles[t][1]][2] > 0 &&
                                 read.vertices[read.triangles[t][2]][2] > 0;
                tops += top;
                EXPECT_EQ(read.colours[t], top ? (k == 0 ? 1 : 2) : 0) << "triangle " << t;
            }
            if (c.coloured) {
                EXPECT_EQ(tops, 2);
            }
        }
        if (c.coloured) {
            EXPECT_EQ(facts.objects[0].name, title + " 1");
            EXPECT_EQ(facts.colours, (std::vector<std::string>{"#0A141E", "#008000", "#FFFFFF"}));
        }
    }
}

// A package is the same bytes each time, and its size is counted without keeping it.
TEST(ThreeMfPackage, SameModelSameBytesAndItsSizeCounted) {
    ThreeMfModel model;
    ObjectMaker maker(8 * 50);
    for (int k = 0; k < 50; ++k) {
        const float x = static_cast<float>(k) * 3.0f;
        PutBox(maker, 8 * static_cast<uint32_t>(k), {x, 0.0f, 0.0f},
               {x + 2.0f, 1.5f, 0.5f + 0.01f * static_cast<float>(k)});
    }
    maker.TakeParts("boxes", model.objects);
    ASSERT_EQ(model.objects.size(), 50u);
    EXPECT_EQ(model.objects[49].name, "boxes 50");
    const std::string first = Packed(model);
    EXPECT_TRUE(first == Packed(model));
    const Result<uint64_t> counted = ThreeMfPackageBytes(model);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted.Value(), first.size());
    EXPECT_TRUE(ReadPackage(first).problems.empty()) << Problems(ReadPackage(first));
}

// Asked to stop, the package ends within a little of the stop, Cancelled, rather than
// packing the rest of a large model for nothing.
TEST(ThreeMfPackage, EndsSoonAfterAStop) {
    ThreeMfModel model;
    ObjectMaker maker(8 * 72000);
    // Boxes at scattered places: a model that deflates to many MiB.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 65536.0f;
    };
    for (int k = 0; k < 72000; ++k) {
        const float x = next(), y = next();
        PutBox(maker, 8 * static_cast<uint32_t>(k), {x, y, 0.0f},
               {x + 0.5f + next() * 1e-3f, y + 0.5f, 1.0f + next()});
    }
    maker.TakeParts("boxes", model.objects);
    const Result<uint64_t> whole = ThreeMfPackageBytes(model);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole.Value(), 4 * OutputBuffer::kCapacity);
    std::string bytes;
    OutputBuffer out(bytes);
    StopAfter stop(2);
    out.ReportTo(&stop, whole.Value());
    const Fault fault = WriteThreeMfPackage(out, model);
    EXPECT_EQ(fault.kind, FaultKind::Cancelled);
    EXPECT_TRUE(out.Stopped());
    EXPECT_LT(out.Taken(), 3 * OutputBuffer::kCapacity) << "of " << whole.Value();
}
