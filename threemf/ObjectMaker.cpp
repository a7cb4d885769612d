/*
 * Collects the facets of a solid as shared vertices and index triples, then splits them into
 * objects by which facets touch. Facet records a triangle and, when there are colour bands, its
 * colour, so it needs vertices already placed through Vertex. TakeParts joins vertices into sets,
 * copies each set out as an object with its own numbering, and empties the maker for the next
 * solid.
 */
#include "ObjectMaker.h"

#include <numeric>

namespace {

// The root of v's set, its path halved on the way.
uint32_t Root(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v) {
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

}  // namespace

void ObjectMaker::Facet(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    // Without bands triangleColours_ stays empty, which TakeParts reads as no colour for each
    // triangle.
    if (!colours_ || colours_->fromMm.empty()) return;
    const float* pa = positions_.data() + 3 * a;
    const float* pb = positions_.data() + 3 * b;
    const float* pc = positions_.data() + 3 * c;
    // Facing up: the normal's z, from the corners as written.
    const double ux = static_cast<double>(pb[0]) - pa[0], uy = static_cast<double>(pb[1]) - pa[1];
    const double vx = static_cast<double>(pc[0]) - pa[0], vy = static_cast<double>(pc[1]) - pa[1];
    uint16_t colour = colours_->sideColour;
    // Corners (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, facing up; an upright wall gives 0 and
    // keeps the side colour.
    if (ux * vy - uy * vx > 0) {
        const double middle = (static_cast<double>(pa[2]) + pb[2] + pc[2]) / 3.0;
        // With fromMm 0, 10, 20 a middle of 10 goes to band 1, and one of -5 stays in band 0.
        std::size_t band = 0;
        while (band + 1 < colours_->fromMm.size() && !(middle < colours_->fromMm[band + 1])) ++band;
        colour = colours_->bandColour[band];
    }
    triangleColours_.push_back(colour);
}

void ObjectMaker::TakeParts(const std::string& name, std::vector<ThreeMfObject>& objects) {
    const std::size_t vertexCount = VertexCount();
    const std::size_t triangleCount = TriangleCount();
    std::vector<uint32_t> parent(vertexCount);
    std::iota(parent.begin(), parent.end(), 0u);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        // Stays a root through both joins below, since only the other corner's root is relinked.
        const uint32_t a = Root(parent, indices_[3 * t]);
        for (int k = 1; k < 3; ++k) {
            const uint32_t b = Root(parent, indices_[3 * t + k]);
            if (a != b) parent[b] = a;
        }
    }
    // The parts in the order of their first facets, and each vertex's place in its part.
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> partOfRoot(vertexCount, kNone);
    std::vector<uint32_t> newIndex(vertexCount, kNone);
    // Objects already in the list are kept, and part numbers count from here.
    const std::size_t before = objects.size();
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const uint32_t root = Root(parent, indices_[3 * t]);
        if (partOfRoot[root] == kNone) {
            partOfRoot[root] = static_cast<uint32_t>(objects.size() - before);
            objects.emplace_back();
        }
        ThreeMfObject& object = objects[before + partOfRoot[root]];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = indices_[3 * t + k];
            // The first facet of a part to use a vertex copies it; a vertex no facet uses is
            // dropped.
            if (newIndex[v] == kNone) {
                newIndex[v] = static_cast<uint32_t>(object.VertexCount());
                object.positions.insert(object.positions.end(), positions_.begin() + 3 * v,
                                        positions_.begin() + 3 * v + 3);
            }
            object.indices.push_back(newIndex[v]);
        }
        if (!triangleColours_.empty()) object.triangleColours.push_back(triangleColours_[t]);
    }
    const std::size_t parts = objects.size() - before;
    for (std::size_t k = 0; k < parts; ++k) {
        ThreeMfObject& object = objects[before + k];
        object.name = parts == 1 ? name : name + " " + std::to_string(k + 1);
        if (colours_) object.colour = colours_->sideColour;
    }
    // The key table keeps its size, so the next solid may use the same range of keys.
    for (const uint32_t key : keyOfVertex_) vertexOfKey_[key] = kNoVertex;
    keyOfVertex_.clear();
    positions_.clear();
    indices_.clear();
    triangleColours_.clear();
}
