/*
 * Writes the XML parts of a 3MF package: two short fixed texts returned whole, and the model text,
 * made about a block at a time so that a large mesh need not be held as text. Refill is a state
 * machine that appends to pending_ and remembers in stage_, object_ and item_ where to go on. Read
 * copies pending_ out and calls Refill when it is used up; Length runs the same machine just to
 * count. Length rewinds before and after, so calling it in the middle of reading starts the text
 * again. The count matches what Read gives only while the model stays unchanged.
 */
#include "ModelText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "MarkupText.h"

namespace {

// About what one refill adds before the archive takes it: large enough that the per-block work
// vanishes, small beside the model.
constexpr std::size_t kBlock = 64 * 1024;

// Ten digits are the most a uint32_t needs. to_chars writes no terminator, so the text is appended
// as the range up to the end it returns.
void AppendNumber(std::string& text, uint32_t value) {
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The shortest fixed-point text that reads back as value: the float the object holds, so that
// the package's millimetres are the STL's to the bit. A negative zero is written as 0.
void AppendNumber(std::string& text, float value) {
    // Fixed notation can be long: the largest float takes 39 digits and a sign, and the smallest,
    // about 1e-45, takes 47 characters. Adding 0.0f turns -0 into +0 and changes no other number.
    char digits[64];
    text.append(
        digits,
        std::to_chars(digits, digits + sizeof digits, value + 0.0f, std::chars_format::fixed).ptr);
}

// Always two digits, high half first (10 gives 0A), so three calls make a six-digit colour.
void AppendHex(std::string& text, uint8_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    text += kHex[value >> 4];
    text += kHex[value & 15];
}

// An empty value leaves the element out. Only value is escaped; name goes in as it is and must
// need no escaping.
void AppendMetadata(std::string& text, const char* name, const std::string& value) {
    if (value.empty()) return;
    text += " <metadata name=\"";
    text += name;
    text += "\">";
    text += MarkupEscaped(value);
    text += "</metadata>\n";
}

// The ids the model text gives: the base materials 1, the objects from 2.
constexpr uint32_t kMaterialsId = 1;
// Object heads and build items both take their ids from here, which keeps the references matching:
// index 0 is id 2 in both.
uint32_t ObjectId(std::size_t object) {
    return static_cast<uint32_t>(object) + 2;
}

// The order of the text. kObjectHead to kObjectTail repeat for each object; kEnd adds nothing.
enum Stage { kHead, kObjectHead, kVertices, kTrianglesHead, kTriangles, kObjectTail, kBuild, kEnd };

}  // namespace

std::string ContentTypesText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
           " <Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
           " <Default Extension=\"model\" "
           "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
           "</Types>\n";
}

// Target is the model's name inside the package, so the model text has to be stored under exactly
// that name.
std::string RelationshipsText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
           " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
           "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
           "</Relationships>\n";
}

void ModelText::Rewind() {
    pending_.clear();
    pendingAt_ = 0;
    stage_ = kHead;
    object_ = 0;
    item_ = 0;
}

uint64_t ModelText::Length() {
    Rewind();
    uint64_t length = 0;
    while (Refill()) {
        length += pending_.size();
        // Refill counts pending text towards its block: left uncleared, a full block would make it
        // return true for ever.
        pending_.clear();
    }
    Rewind();
    return length;
}

// Gives fewer than room bytes only when the text ends, and 0 from then on until a rewind.
std::size_t ModelText::Read(char* to, std::size_t room) {
    std::size_t given = 0;
    while (given < room) {
        if (pendingAt_ == pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
            if (!Refill()) break;
        }
        const std::size_t count = std::min(room - given, pending_.size() - pendingAt_);
        std::memcpy(to + given, pending_.data() + pendingAt_, count);
        pendingAt_ += count;
        given += count;
    }
    return given;
}

// Returns true while there is text to take, including a last short block; false once the end is
// reached with nothing pending. The block size is a threshold, not a limit: a step begun below it
// is finished, so the text may run past it.
bool ModelText::Refill() {
    std::string& text = pending_;
    const std::vector<ThreeMfObject>& objects = model_.objects;
    const bool coloured = !model_.colours.empty();
    while (text.size() < kBlock) {
        switch (stage_) {
            case kHead:
                text +=
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<model unit=\"millimeter\" xml:lang=\"ja-JP\" "
                    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n";
                AppendMetadata(text, "Title", model_.title);
                AppendMetadata(text, "Copyright", model_.attribution);
                AppendMetadata(text, "Application", model_.application);
                text += " <resources>\n";
                if (coloured) {
                    text += "  <basematerials id=\"1\">\n";
                    // The order matters: pindex and p1 below are positions in this list, counted
                    // from 0.
                    for (const ThreeMfColour& colour : model_.colours) {
                        text += "   <base name=\"";
                        text += MarkupEscaped(colour.name);
                        text += "\" displaycolor=\"#";
                        AppendHex(text, colour.rgb.r);
                        AppendHex(text, colour.rgb.g);
                        AppendHex(text, colour.rgb.b);
                        text += "\"/>\n";
                    }
                    text += "  </basematerials>\n";
                }
                // Without objects the object stages are passed over, since they index objects
                // unchecked.
                stage_ = objects.empty() ? kBuild : kObjectHead;
                break;
            case kObjectHead: {
                const ThreeMfObject& object = objects[object_];
                text += "  <object id=\"";
                AppendNumber(text, ObjectId(object_));
                text += "\" type=\"model\" name=\"";
                text += MarkupEscaped(object.name);
                text += '"';
                if (coloured) {
                    text += " pid=\"";
                    AppendNumber(text, kMaterialsId);
                    text += "\" pindex=\"";
                    AppendNumber(text, uint32_t{object.colour});
                    text += '"';
                }
                text += ">\n   <mesh>\n    <vertices>\n";
                item_ = 0;
                stage_ = kVertices;
                break;
            }
            case kVertices: {
                const ThreeMfObject& object = objects[object_];
                const std::size_t count = object.VertexCount();
                const float* p = object.positions.data();
                // A full block stops the loop with item_ kept, and the next Refill resumes in this
                // stage at that vertex.
                for (; item_ < count && text.size() < kBlock; ++item_) {
                    text += "     <vertex x=\"";
                    AppendNumber(text, p[3 * item_]);
                    text += "\" y=\"";
                    AppendNumber(text, p[3 * item_ + 1]);
                    text += "\" z=\"";
                    AppendNumber(text, p[3 * item_ + 2]);
                    text += "\"/>\n";
                }
                if (item_ == count) stage_ = kTrianglesHead;
                break;
            }
            case kTrianglesHead:
                text += "    </vertices>\n    <triangles>\n";
                // The vertices left item_ at their count: for 8 vertices and 12 triangles, the
                // first 8 triangles would be lost without this.
                item_ = 0;
                stage_ = kTriangles;
                break;
            case kTriangles: {
                const ThreeMfObject& object = objects[object_];
                const std::size_t count = object.TriangleCount();
                const uint32_t* v = object.indices.data();
                // Triangle colours count only when there is one for each triangle; otherwise the
                // whole object keeps its own colour.
                const bool ownColours = coloured && object.triangleColours.size() == count;
                for (; item_ < count && text.size() < kBlock; ++item_) {
                    text += "     <triangle v1=\"";
                    AppendNumber(text, v[3 * item_]);
                    text += "\" v2=\"";
                    AppendNumber(text, v[3 * item_ + 1]);
                    text += "\" v3=\"";
                    AppendNumber(text, v[3 * item_ + 2]);
                    text += '"';
                    // Only a triangle that differs from its object's colour names one, which keeps
                    // the text short. p1 alone colours the whole triangle. The pid written here
                    // must equal kMaterialsId.
                    if (ownColours && object.triangleColours[item_] != object.colour) {
                        text += " pid=\"1\" p1=\"";
                        AppendNumber(text, uint32_t{object.triangleColours[item_]});
                        text += '"';
                    }
                    text += "/>\n";
                }
                if (item_ == count) stage_ = kObjectTail;
                break;
            }
            case kObjectTail:
                text += "    </triangles>\n   </mesh>\n  </object>\n";
                ++object_;
                stage_ = object_ < objects.size() ? kObjectHead : kBuild;
                break;
            case kBuild:
                text += " </resources>\n <build>\n";
                // Every object is placed once, without a transform, so its coordinates stand as
                // written.
                for (std::size_t k = 0; k < objects.size(); ++k) {
                    text += "  <item objectid=\"";
                    AppendNumber(text, ObjectId(k));
                    text += "\"/>\n";
                }
                text += " </build>\n</model>\n";
                stage_ = kEnd;
                break;
            default:
                return !text.empty();
        }
    }
    return true;
}
