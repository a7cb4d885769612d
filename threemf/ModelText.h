#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ThreeMfModel.h"

// The package's three parts as text: the content types, the package's relationships and the
// model itself, whose text (tens of bytes a vertex and a triangle) is made a block at a time
// as the archive asks for it, never held whole.

// The part names, as the archive stores them (no leading slash).
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kRelationshipsPart = "_rels/.rels";
constexpr const char* kModelPart = "3D/3dmodel.model";

// "[Content_Types].xml": the types of the relationships and of the model by extension.
std::string ContentTypesText();

// "_rels/.rels": the package's one relationship, to the model part as the start of a 3D model.
std::string RelationshipsText();

// The model part of model, read in blocks: millimetres; the metadata; the colours as one group
// of base materials (id 1) when there are any; each object a mesh (ids from 2, in order)
// whose vertices are written as the float the object holds in its shortest form that reads
// back the same, and its triangles with p1 where their colour is not the object's; a build
// item for each object, in place (no transform). Names and metadata are escaped for XML.
class ModelText {
  public:
    explicit ModelText(const ThreeMfModel& model) : model_(model) {}

    // Copies up to room of the text's next bytes to to; returns how many, 0 at its end.
    std::size_t Read(char* to, std::size_t room);
    // Starts again from the beginning.
    void Rewind();
    // The whole text's length, found by making it (and starting again).
    uint64_t Length();

  private:
    // Adds the next items to pending_; false when the text is complete.
    bool Refill();

    const ThreeMfModel& model_;
    std::string pending_;
    std::size_t pendingAt_ = 0;
    int stage_ = 0;           // which section is being written
    std::size_t object_ = 0;  // within the objects
    std::size_t item_ = 0;    // vertex or triangle within the object
};
