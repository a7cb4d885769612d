/*
 * Unpacks a package held in memory, follows its relationships to the model part and checks that
 * part's XML, gathering broken rules as sentences and going on where it can. One PackageFacts
 * passes by reference through all the steps, which add to its problems and fill in what they read.
 * The order matters: the relationships give the model part's name, which the content type check
 * and the model check both need. ParseXml flattens each document into a list in document order
 * with depths, so an element's subtree is the run of deeper elements right after it.
 */
#include "PackageCheck.h"

#include <expat.h>
#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

namespace {

constexpr const char* kCoreNamespace = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr const char* kModelType = "application/vnd.ms-package.3dmanufacturing-3dmodel+xml";
constexpr const char* kRelationshipsType =
    "application/vnd.openxmlformats-package.relationships+xml";
constexpr const char* kStartPartType =
    "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

// The members of a zip archive in memory, by name.
std::map<std::string, std::string> Unzip(const std::string& bytes, PackageFacts& facts) {
    std::map<std::string, std::string> members;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the source reads straight from bytes, which must
    // outlive the archive. It does, as the archive is closed before returning.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS adds consistency checks, so an archive whose headers disagree fails here, at
    // opening.
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        facts.problems.push_back(std::string("not a zip archive: ") + zip_error_strerror(&error));
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it and zip_close frees it.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return members;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t k = 0; k < count; ++k) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(k), 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(k), 0);
        // Sized from the archive's entry, so that a short read shows as a mismatch below. A member
        // that cannot be read is reported but still recorded, and later steps find it present.
        std::string content(stat.size, '\0');
        if (!file ||
            zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            facts.problems.push_back(std::string("cannot read member ") + stat.name);
        if (file) zip_fclose(file);
        facts.members.push_back(stat.name);
        members[stat.name] = std::move(content);
    }
    zip_close(archive);
    zip_error_fini(&error);
    return members;
}

// An XML document's elements as (name with namespace, attributes), in order, with depth.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    // The number of elements open around this one: 0 for the root.
    int depth = 0;
    // Only the element's own characters; those of its children go to the children.
    std::string text;
};

struct ParseState {
    std::vector<Element> elements;
    // Indices into elements of those begun but not ended, innermost last. They are indices rather
    // than pointers because elements moves its storage as it grows.
    std::vector<std::size_t> open;
};

// Expat calls the handlers below as it meets tags and text, and they build the list in state. On
// malformed XML the error is reported and the elements met before it are still returned, so
// callers may work on a partial list.
std::vector<Element> ParseXml(const std::string& text, const std::string& part,
                              PackageFacts& facts) {
    ParseState state;
    // With '|' as separator expat hands over names as namespace|local, the form that CheckModel
    // compares for the root and Local cuts. A name in no namespace comes without a bar.
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            ParseState& s = *static_cast<ParseState*>(data);
            Element element;
            element.name = name;
            // Taken before the element itself is pushed onto open, so it counts ancestors only.
            element.depth = static_cast<int>(s.open.size());
            // Expat passes attributes as a null-ended array of alternating names and values, hence
            // the step of 2.
            for (int k = 0; attributes[k]; k += 2)
                element.attributes[attributes[k]] = attributes[k + 1];
            s.open.push_back(s.elements.size());
            s.elements.push_back(std::move(element));
        },
        [](void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* chars, int length) {
        ParseState& s = *static_cast<ParseState*>(data);
        // Expat may deliver one run of text in several calls, so each piece is appended to the
        // innermost open element.
        if (!s.open.empty()) s.elements[s.open.back()].text.append(chars, length);
    });
    // The final 1 marks this as the whole input, which makes a document cut short an error instead
    // of a wait for more.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        facts.problems.push_back(
            part + ": not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser)) +
            " at line " + std::to_string(XML_GetCurrentLineNumber(parser)));
    }
    XML_ParserFree(parser);
    return state.elements;
}

// Cuts at the last bar, so a name such as "uri|mesh" gives "mesh"; a name without a bar comes back
// whole.
std::string Local(const std::string& name) {
    const std::size_t bar = name.rfind('|');
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

// The number must fill the text to its end: "1.5mm" stops strtod at the m and is refused. strtod
// also accepts "nan" and "inf" and turns overflow into infinity, which isfinite rejects. value may
// have been changed even when the result is false.
bool ReadNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool ReadIndex(const std::string& text, uint32_t& value) {
    // Digits are checked first because strtoul alone would accept a sign or leading spaces, as in
    // "-1" or " 7". On false, value keeps what it held.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

void CheckContentTypes(const std::string& text, const std::string& modelPart, PackageFacts& facts) {
    std::map<std::string, std::string> byExtension, byPart;
    for (const Element& e : ParseXml(text, "[Content_Types].xml", facts)) {
        const std::string local = Local(e.name);
        const auto type = e.attributes.find("ContentType");
        if (local == "Default" && type != e.attributes.end() && e.attributes.count("Extension"))
            byExtension[e.attributes.at("Extension")] = type->second;
        if (local == "Override" && type != e.attributes.end() && e.attributes.count("PartName"))
            byPart[e.attributes.at("PartName")] = type->second;
    }
    const auto typeOf = [&](const std::string& part) {
        // An Override for the exact part wins over the Default for its extension. Part names there
        // begin with a slash and archive names do not, so one is added for the lookup.
        if (byPart.count("/" + part)) return byPart["/" + part];
        const std::size_t dot = part.rfind('.');
        // The extension is what follows the last dot: "_rels/.rels" gives "rels". An extension
        // without a Default yields an empty type, which matches neither expected type and so is
        // reported.
        return dot == std::string::npos ? std::string() : byExtension[part.substr(dot + 1)];
    };
    if (typeOf("_rels/.rels") != kRelationshipsType)
        facts.problems.push_back("the relationships part has not the relationships type");
    // Without a model part ReadPackage has already reported the cause, so no second problem is
    // added.
    if (!modelPart.empty() && typeOf(modelPart) != kModelType)
        facts.problems.push_back("the model part has not the 3D model type");
}

// Here at is the object's own index in elements. colourCount and materialsId describe the base
// materials met before the object, so those must come earlier in the document.
void CheckObject(const Element& object, const std::vector<Element>& elements, std::size_t at,
                 std::size_t colourCount, int materialsId, PackageFacts& facts) {
    PackageObject o;
    const auto attribute = [](const Element& e, const char* name) {
        const auto it = e.attributes.find(name);
        return it == e.attributes.end() ? std::string() : it->second;
    };
    o.name = attribute(object, "name");
    const std::string label = "object " + attribute(object, "id");
    const std::string type = attribute(object, "type");
    if (!type.empty() && type != "model") facts.problems.push_back(label + ": type " + type);
    // Stays -1 when the object has no pid; its triangles then have no colour unless they name one.
    int objectColour = -1;
    if (!attribute(object, "pid").empty()) {
        uint32_t pid = 0, pindex = 0;
        if (!ReadIndex(attribute(object, "pid"), pid) || static_cast<int>(pid) != materialsId ||
            !ReadIndex(attribute(object, "pindex"), pindex) || pindex >= colourCount)
            facts.problems.push_back(label + ": its pid or pindex names no base material");
        objectColour = static_cast<int>(pindex);
    }
    bool mesh = false;
    // The subtree ends at the first element no deeper than the object. With the object at depth 2,
    // its mesh is at 3 and its vertices at 5; a following object at 2 stops the loop.
    for (std::size_t k = at + 1; k < elements.size() && elements[k].depth > object.depth; ++k) {
        const Element& e = elements[k];
        const std::string local = Local(e.name);
        if (local == "mesh") mesh = true;
        if (local == "vertex") {
            std::array<double, 3> v{};
            if (!ReadNumber(attribute(e, "x"), v[0]) || !ReadNumber(attribute(e, "y"), v[1]) ||
                !ReadNumber(attribute(e, "z"), v[2]))
                facts.problems.push_back(label + ": a vertex without three finite numbers");
            // Added even when a number was bad, so that the vertices after it keep the positions
            // the triangles refer to.
            o.vertices.push_back(v);
        } else if (local == "triangle") {
            std::array<uint32_t, 3> t{};
            if (!ReadIndex(attribute(e, "v1"), t[0]) || !ReadIndex(attribute(e, "v2"), t[1]) ||
                !ReadIndex(attribute(e, "v3"), t[2]))
                facts.problems.push_back(label + ": a triangle without three vertex indices");
            o.triangles.push_back(t);
            // The object's colour holds unless the triangle has a p1 of its own.
            int colour = objectColour;
            if (!attribute(e, "p1").empty()) {
                // A p1 without a pid is taken as an index into the base materials already met.
                uint32_t p1 = 0, pid = static_cast<uint32_t>(materialsId);
                if (!attribute(e, "pid").empty()) ReadIndex(attribute(e, "pid"), pid);
                if (!ReadIndex(attribute(e, "p1"), p1) || p1 >= colourCount ||
                    static_cast<int>(pid) != materialsId)
                    facts.problems.push_back(label +
                                             ": a triangle's colour names no base material");
                colour = static_cast<int>(p1);
            }
            // One entry for each triangle, with or without a colour, keeps colours parallel to
            // triangles.
            o.colours.push_back(colour);
        }
    }
    if (!mesh) facts.problems.push_back(label + ": no mesh");
    if (o.triangles.empty()) facts.problems.push_back(label + ": no triangles");
    // Closed and turned alike: each directed edge once, and the other way once.
    std::unordered_map<uint64_t, int> edges;
    const uint64_t n = o.vertices.size();
    bool inRange = true, degenerate = false;
    for (const auto& t : o.triangles) {
        for (int k = 0; k < 3; ++k) inRange = inRange && t[k] < n;
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) degenerate = true;
        // Counts the directed edge from a to b under the key a * n + b, which is unique while both
        // are below n. With n = 4, the edge from 1 to 2 has key 6.
        for (int k = 0; k < 3; ++k) ++edges[uint64_t{t[k]} * n + t[(k + 1) % 3]];
    }
    if (!inRange) facts.problems.push_back(label + ": a vertex index beyond its vertices");
    if (degenerate) facts.problems.push_back(label + ": a triangle names one vertex twice");
    std::size_t open = 0, repeated = 0;
    for (const auto& [edge, count] : edges) {
        // A count above 1 means that triangles run along the edge in the same direction, as when
        // one of two neighbours is turned over.
        if (count > 1) ++repeated;
        // Takes the key apart and looks for the edge the other way: with n = 4, key 6 is 1 to 2,
        // and its opposite 2 to 1 is 2 * 4 + 1 = 9. A tetrahedron lacking one face has three such
        // unmatched edges.
        if (edges.find((edge % n) * n + edge / n) == edges.end()) ++open;
    }
    if (open > 0)
        facts.problems.push_back(label + ": " + std::to_string(open) + " edges with one side only");
    if (repeated > 0)
        facts.problems.push_back(label + ": " + std::to_string(repeated) +
                                 " edges met twice the same way");
    facts.objects.push_back(std::move(o));
}

// Makes one pass in document order, carrying materialsId, the colours and the object ids along. A
// reference is therefore checked against what came before it: a build item placed ahead of its
// object counts as naming none.
void CheckModel(const std::string& text, PackageFacts& facts) {
    const std::vector<Element> elements = ParseXml(text, "the model", facts);
    // An empty list means that parsing failed before the root, which ParseXml has reported.
    if (elements.empty()) return;
    const Element& model = elements[0];
    if (model.name != std::string(kCoreNamespace) + "|model")
        facts.problems.push_back("the root is not a model of the core namespace: " + model.name);
    const auto unit = model.attributes.find("unit");
    // The attribute may be left out; millimeter is then the format's default.
    facts.unit = unit == model.attributes.end() ? "millimeter" : unit->second;
    static const std::set<std::string> kUnits = {"micron", "millimeter", "centimeter",
                                                 "inch",   "foot",       "meter"};
    if (!kUnits.count(facts.unit)) facts.problems.push_back("unknown unit " + facts.unit);
    static const std::set<std::string> kMetadata = {
        "Title",  "Designer",     "Description",      "Copyright",  "LicenseTerms",
        "Rating", "CreationDate", "ModificationDate", "Application"};
    int materialsId = -1;
    std::map<std::string, std::size_t> objectIds;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        const std::string local = Local(e.name);
        // Depth 1 keeps to the model's own metadata; any nested deeper is passed over.
        if (local == "metadata" && e.depth == 1) {
            const std::string name = e.attributes.count("name") ? e.attributes.at("name") : "";
            if (!kMetadata.count(name)) facts.problems.push_back("unknown metadata " + name);
            facts.metadata[name] = e.text;
        } else if (local == "basematerials") {
            materialsId =
                std::atoi(e.attributes.count("id") ? e.attributes.at("id").c_str() : "-1");
        } else if (local == "base") {
            facts.colours.push_back(
                e.attributes.count("displaycolor") ? e.attributes.at("displaycolor") : "");
        } else if (local == "object") {
            const std::string id = e.attributes.count("id") ? e.attributes.at("id") : "";
            // Objects and base materials draw on one set of resource ids, so an object may not
            // take the materials' id either. Ids are compared as text.
            if (objectIds.count(id) || id == std::to_string(materialsId))
                facts.problems.push_back("resource id " + id + " given twice");
            // The index the object is about to get: CheckObject adds exactly one object to facts,
            // whatever problems it finds, so this must be noted before the call.
            objectIds[id] = facts.objects.size();
            CheckObject(e, elements, k, facts.colours.size(), materialsId, facts);
        } else if (local == "item") {
            const std::string id =
                e.attributes.count("objectid") ? e.attributes.at("objectid") : "";
            if (!objectIds.count(id)) {
                facts.problems.push_back("a build item of no object: " + id);
                continue;
            }
            // Stores the object's position in facts.objects, not its id in the file.
            facts.buildItems.push_back(static_cast<int>(objectIds[id]));
        }
    }
    if (facts.buildItems.empty()) facts.problems.push_back("no build item");
}

}  // namespace

PackageFacts ReadPackage(const std::string& bytes) {
    PackageFacts facts;
    const std::map<std::string, std::string> members = Unzip(bytes, facts);
    if (members.empty()) return facts;
    std::string modelPart;
    if (!members.count("_rels/.rels")) {
        facts.problems.push_back("no _rels/.rels");
    } else {
        for (const Element& e : ParseXml(members.at("_rels/.rels"), "_rels/.rels", facts)) {
            if (Local(e.name) != "Relationship" || !e.attributes.count("Type") ||
                e.attributes.at("Type") != kStartPartType)
                continue;
            // The problem is noted and the later relationship's target replaces the earlier one.
            if (!modelPart.empty()) facts.problems.push_back("two 3D model relationships");
            std::string target = e.attributes.count("Target") ? e.attributes.at("Target") : "";
            // A target may be written from the package's root, but archive names have no leading
            // slash: "/3D/a.model" is looked up as "3D/a.model".
            if (!target.empty() && target[0] == '/') target.erase(0, 1);
            modelPart = target;
        }
        if (modelPart.empty()) facts.problems.push_back("no 3D model relationship");
    }
    if (!members.count("[Content_Types].xml")) {
        facts.problems.push_back("no [Content_Types].xml");
    } else {
        CheckContentTypes(members.at("[Content_Types].xml"), modelPart, facts);
    }
    // Both ways of ending up without a model part have been reported above, so there is nothing
    // more to add.
    if (modelPart.empty()) return facts;
    if (!members.count(modelPart)) {
        facts.problems.push_back("the model relationship's target is no member: " + modelPart);
        return facts;
    }
    CheckModel(members.at(modelPart), facts);
    return facts;
}
