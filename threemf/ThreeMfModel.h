#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ColourRamp.h"

// What a 3MF package holds, as its encoder is given it: closed meshes in millimetres, each an
// object of its own with one build item, their vertices shared between triangles, and the
// colours their triangles may carry.

// One object: a closed mesh (every edge joins two triangles of opposite direction).
struct ThreeMfObject {
    std::string name;               // UTF-8, shown by slicers in their object lists
    std::vector<float> positions;   // x, y, z of each vertex, millimetres
    std::vector<uint32_t> indices;  // three vertices a triangle, counter-clockwise from outside
    // Each triangle's colour, an index into ThreeMfModel::colours; empty for none. The
    // object's own colour (the one most of its triangles take need not be written each time)
    // is colour.
    std::vector<uint16_t> triangleColours;
    uint16_t colour = 0;

    std::size_t VertexCount() const { return positions.size() / 3; }
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// One colour of the model's base materials: its name (what it stands for: a height band) and
// its display colour.
struct ThreeMfColour {
    std::string name;
    Rgb rgb;
};

struct ThreeMfModel {
    std::vector<ThreeMfObject> objects;
    std::vector<ThreeMfColour> colours;  // none: the objects carry no colour
    // The model's metadata, UTF-8 (empty ones are left out): its title, the source's
    // attribution (as the data's publisher asks it to be given) and the program.
    std::string title;
    std::string attribution;
    std::string application;
};
