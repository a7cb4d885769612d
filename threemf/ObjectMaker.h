#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ThreeMfModel.h"

// Turns the facets of a closed solid, given corner by corner in millimetres as a solid's
// writers place them, into 3MF objects: corners at the very same floats become one shared
// vertex, and each part (facets joined through their vertices: an island, a tile) an object
// of its own.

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

    explicit ObjectMaker(const FacetColours* colours = nullptr) : colours_(colours) {}

    // One facet, counter-clockwise seen from outside.
    void Facet(const Corner& a, const Corner& b, const Corner& c);

    // The facets given so far as objects, one for each part, appended to objects: named
    // name alone when there is one part, else "name 1", "name 2" ... in the order of their
    // first facets. The maker is left empty.
    void TakeParts(const std::string& name, std::vector<ThreeMfObject>& objects);

    std::size_t VertexCount() const { return positions_.size() / 3; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }

  private:
    struct CornerHash {
        std::size_t operator()(const Corner& c) const;
    };
    uint32_t Vertex(const Corner& corner);

    const FacetColours* colours_;
    std::unordered_map<Corner, uint32_t, CornerHash> vertices_;
    std::vector<float> positions_;
    std::vector<uint32_t> indices_;
    std::vector<uint16_t> triangleColours_;
};
