#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 3MF package as a reader of the format's core finds it, read with libzip and expat apart
// from the program's own writer: the parts the package must have, their relationships and
// content types, and the model's objects, each checked for what a printable mesh needs.

struct PackageObject {
    std::string name;
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    // Each triangle's colour: its p1, else its object's pindex; -1 without colours.
    std::vector<int> colours;
};

struct PackageFacts {
    // What breaks the format's rules, one sentence each; empty for a sound package.
    std::vector<std::string> problems;
    std::vector<std::string> members;  // the archive's members, in order
    std::string unit;                  // the model's unit as written ("millimeter")
    std::map<std::string, std::string> metadata;
    std::vector<std::string> colours;  // the base materials' display colours ("#RRGGBB")
    std::vector<PackageObject> objects;
    std::vector<int> buildItems;  // the index in objects of each build item
};

// Reads the package whose bytes are given. Checks: a zip archive holding
// [Content_Types].xml, whose defaults or overrides type the relationships and the model part;
// _rels/.rels with one relationship of the 3D model type whose target is a member; a model in
// the core namespace with a known unit and metadata of known names; every object a mesh
// whose triangles name three different vertices within range, every edge met once in each
// direction (closed and consistently turned), its colours within its base materials; every
// build item an object that exists.
PackageFacts ReadPackage(const std::string& bytes);
