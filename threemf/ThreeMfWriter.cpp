/*
 * Builds the three members of a 3MF package and hands them to WriteZip. The two small texts are
 * made whole and read through a cursor, while the model is pulled from ModelText as it is
 * compressed.
 */
#include "ThreeMfWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ModelText.h"
#include "ZipPackage.h"

namespace {

// A member whose text is made whole beforehand: the small parts.
PackedMember TextMember(const char* name, const std::string& text, std::size_t& at) {
    // The reader holds references to text and at, so both must outlive the member.
    return PackedMember{name,
                        [&text, &at](char* to, std::size_t room) {
                            // Gives 0 once at reaches the text's size, which ends the member.
                            const std::size_t count = std::min(room, text.size() - at);
                            std::memcpy(to, text.data() + at, count);
                            at += count;
                            return count;
                        },
                        text.size()};
}

}  // namespace

Fault WriteThreeMfPackage(OutputBuffer& out, const ThreeMfModel& model) {
    const std::string contentTypes = ContentTypesText();
    const std::string relationships = RelationshipsText();
    std::size_t contentTypesAt = 0, relationshipsAt = 0;
    ModelText modelText(model);
    // Length() makes the model's text once to measure it and starts again, so Read begins at the
    // first byte.
    const std::vector<PackedMember> members = {
        TextMember(kContentTypesPart, contentTypes, contentTypesAt),
        TextMember(kRelationshipsPart, relationships, relationshipsAt),
        PackedMember{kModelPart,
                     [&modelText](char* to, std::size_t room) { return modelText.Read(to, room); },
                     modelText.Length()},
    };
    return WriteZip(out, members, kThreeMfDeflateLevel);
}

Result<uint64_t> ThreeMfPackageBytes(const ThreeMfModel& model) {
    // Counting runs the full encoding, so it costs about as much work as writing.
    OutputBuffer counter{OutputBuffer::CountOnly{}};
    if (Fault fault = WriteThreeMfPackage(counter, model)) return fault;
    counter.Flush();
    return counter.Taken();
}
