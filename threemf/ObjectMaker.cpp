#include "ObjectMaker.h"

#include <cstring>
#include <numeric>

namespace {

uint32_t Bits(float value) {
    // -0 and 0 are one place.
    value += 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The root of v's set, its path halved on the way.
uint32_t Root(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v) {
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

}  // namespace

std::size_t ObjectMaker::CornerHash::operator()(const Corner& c) const {
    uint64_t h = Bits(c[0]);
    h = h * 0x9E3779B97F4A7C15ull + Bits(c[1]);
    h = h * 0x9E3779B97F4A7C15ull + Bits(c[2]);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

uint32_t ObjectMaker::Vertex(const Corner& corner) {
    const Corner key{corner[0] + 0.0f, corner[1] + 0.0f, corner[2] + 0.0f};
    const auto [at, added] = vertices_.emplace(key, static_cast<uint32_t>(VertexCount()));
    if (added) positions_.insert(positions_.end(), key.begin(), key.end());
    return at->second;
}

void ObjectMaker::Facet(const Corner& a, const Corner& b, const Corner& c) {
    indices_.push_back(Vertex(a));
    indices_.push_back(Vertex(b));
    indices_.push_back(Vertex(c));
    if (!colours_ || colours_->fromMm.empty()) return;
    // Facing up: the normal's z, from the corners as written.
    const double ux = static_cast<double>(b[0]) - a[0], uy = static_cast<double>(b[1]) - a[1];
    const double vx = static_cast<double>(c[0]) - a[0], vy = static_cast<double>(c[1]) - a[1];
    uint16_t colour = colours_->sideColour;
    if (ux * vy - uy * vx > 0) {
        const double middle = (static_cast<double>(a[2]) + b[2] + c[2]) / 3.0;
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
    vertices_.clear();
    positions_.clear();
    indices_.clear();
    triangleColours_.clear();
}
