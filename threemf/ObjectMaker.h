#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ThreeMfModel.h"

// Turns the facets of a closed solid into 3MF objects: each corner, named by a key of its own
// (the solid's point) and placed in millimetres once, becomes one shared vertex, and each part
// (facets joined through their vertices: an island) an object of its own.

// How facets are coloured: those facing up (the surface) by the height of their middle, in
// bands rising from fromMm (band k from fromMm[k]; the first also takes everything below
// it); the others (walls, bottom) take sideColour. Empty fromMm: no colours. Indices are
// into the model's colours.
struct FacetColours {
    std::vector<double> fromMm;
    std::vector<uint16_t> bandColour;  // the colour of each band
    uint16_t sideColour = 0;
};

class ObjectMaker {
  public:
    using Corner = std::array<float, 3>;

    // Corners are named by keys below keys.
    explicit ObjectMaker(uint32_t keys, const FacetColours* colours = nullptr)
        : colours_(colours), vertexOfKey_(keys, kNoVertex) {}

    // The vertex of the corner named key, placed where place() says the first time.
    template <typename Place>
    uint32_t Vertex(uint32_t key, Place place) {
        uint32_t& vertex = vertexOfKey_[key];
        if (vertex == kNoVertex) {
            vertex = static_cast<uint32_t>(VertexCount());
            keyOfVertex_.push_back(key);
            const Corner at = place();
            for (const float v : at) positions_.push_back(v + 0.0f);  // no -0
        }
        return vertex;
    }

    // One facet of three vertices, counter-clockwise seen from outside.
    void Facet(uint32_t a, uint32_t b, uint32_t c);

    // The facets given so far as objects, one for each part, appended to objects: named
    // name alone when there is one part, else "name 1", "name 2" ... in the order of their
    // first facets. The maker is left empty.
    void TakeParts(const std::string& name, std::vector<ThreeMfObject>& objects);

    std::size_t VertexCount() const { return positions_.size() / 3; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }

  private:
    static constexpr uint32_t kNoVertex = UINT32_MAX;

    const FacetColours* colours_;
    std::vector<uint32_t> vertexOfKey_;
    std::vector<uint32_t> keyOfVertex_;  // so that only the keys used are cleared for the next
    std::vector<float> positions_;
    std::vector<uint32_t> indices_;
    std::vector<uint16_t> triangleColours_;
};
