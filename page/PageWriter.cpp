/*
 * Builds the page in one walk over the embedded template, copying its plain text and filling each
 * marker on the way. Writing and sizing run the same walk with different callbacks, so the size
 * matches the bytes written only while both treat every marker alike. The model is encoded
 * straight into the buffer, while its size comes from the byte count alone.
 */
#include "PageWriter.h"

#include <charconv>
#include <cstddef>
#include <cstring>

#include "MarkupText.h"

extern const char kPageTemplate[];
extern const std::size_t kPageTemplateSize;

namespace {

std::string NumberText(double value) {
    // The shortest form that reads back as the same double takes at most 24 characters.
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string LookJson(const PageLook& look) {
    if (!look.light) return "{\"light\":null}";
    return "{\"light\":[" + NumberText(look.travel[0]) + "," + NumberText(look.travel[1]) + "," +
           NumberText(look.travel[2]) + "],\"level\":" + NumberText(look.level) + "}";
}

uint64_t Base64Bytes(uint64_t bytes) {
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 letters.
    return (bytes + 2) / 3 * 4;
}

// Puts glb base64 encoded into out, a few KB at a time.
void PutBase64(OutputBuffer& out, std::string_view glb) {
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr std::size_t kGroups = OutputBuffer::kMaxReserve / 4;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(glb.data());
    std::size_t left = glb.size();
    while (left >= 3 && !out.Failed()) {
        const std::size_t groups = std::min(kGroups, left / 3);
        char* to = out.Reserve(groups * 4);
        for (std::size_t g = 0; g < groups; ++g, p += 3) {
            // Three bytes make 24 bits, cut into four letters of six: 0x4D 0x61 0x6E gives 19, 22,
            // 5, 46, "TWFu".
            const uint32_t bits = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            to[0] = kLetters[bits >> 18];
            to[1] = kLetters[(bits >> 12) & 63];
            to[2] = kLetters[(bits >> 6) & 63];
            to[3] = kLetters[bits & 63];
            to += 4;
        }
        out.Commit(to);
        left -= groups * 3;
    }
    if (left == 0) return;
    // Missing bytes count as zero bits and "=" fills the group: a single 0x4D gives "TQ==".
    const uint32_t bits = (uint32_t{p[0]} << 16) | (left == 2 ? uint32_t{p[1]} << 8 : 0);
    char* to = out.Reserve(4);
    to[0] = kLetters[bits >> 18];
    to[1] = kLetters[(bits >> 12) & 63];
    to[2] = left == 2 ? kLetters[(bits >> 6) & 63] : '=';
    to[3] = '=';
    out.Commit(to + 4);
}

// Walks the template, calling text(piece) for its text between the markers and
// marker(name) for each @@NAME@@.
template <typename Text, typename Marker>
void WalkTemplate(Text text, Marker marker) {
    const std::string_view page(kPageTemplate, kPageTemplateSize);
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find("@@", at);
        // A failed first search is passed on as it is, since npos + 2 would wrap round to 1 and
        // search from there.
        const std::size_t close = open == std::string_view::npos ? open : page.find("@@", open + 2);
        // An "@@" without a partner is ordinary text and goes out with the rest.
        if (close == std::string_view::npos) {
            text(page.substr(at));
            return;
        }
        text(page.substr(at, open - at));
        marker(page.substr(open + 2, close - open - 2));
        at = close + 2;
    }
}

// The text of a marker other than the model's.
std::string MarkerText(std::string_view name, const PageText& text, const PageLook& look) {
    if (name == "TITLE") return MarkupEscaped(text.title);
    if (name == "ATTRIBUTION") return MarkupEscaped(text.attribution);
    if (name == "APPLICATION") return MarkupEscaped(text.application);
    if (name == "LOOK") return LookJson(look);
    // An unknown marker becomes nothing, in the page as in its size.
    return {};
}

}  // namespace

void WritePage(OutputBuffer& out, const PageText& text, const PageLook& look,
               std::string_view glb) {
    WalkTemplate([&out](std::string_view piece) { out.Append(piece); },
                 [&](std::string_view name) {
                     if (name == "MODEL")
                         PutBase64(out, glb);
                     else
                         out.Append(MarkerText(name, text, look));
                 });
}

uint64_t PageBytes(const PageText& text, const PageLook& look, uint64_t glbBytes) {
    uint64_t bytes = 0;
    WalkTemplate([&bytes](std::string_view piece) { bytes += piece.size(); },
                 [&](std::string_view name) {
                     bytes += name == "MODEL" ? Base64Bytes(glbBytes)
                                              : MarkerText(name, text, look).size();
                 });
    return bytes;
}
