/*
 * Turns a raster's coordinate system code into the words a message shows. Both public functions
 * look for a built-in name first and then pass it, with the file's own citation, to one shared
 * helper that settles which wins. Nothing is kept between calls.
 */
#include "ProjectedNames.h"

#include "GeoKeys.h"
#include "PrintableText.h"

namespace {

// Indexed by a code's offset within its family, so a plane family may count at most these 19
// systems.
const char* const kRoman[] = {"I",  "II",  "III",  "IV",  "V",  "VI",  "VII",  "VIII",  "IX", "X",
                              "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX"};

// The name of code in the families of systems Japanese data comes in; empty for others.
std::string KnownProjected(uint16_t code) {
    // The code ranges don't overlap, so the order of the table doesn't matter.
    struct Family {
        uint16_t first;
        uint16_t count;
        const char* datum;
        bool plane;  // plane rectangular system I.. (else UTM zones from firstZone)
        int firstZone;
        const char* hemisphere;
    };
    static const Family kFamilies[] = {
        {6669, 19, "JGD2011", true, 0, ""},   {2443, 19, "JGD2000", true, 0, ""},
        {30161, 19, "Tokyo", true, 0, ""},    {6688, 5, "JGD2011", false, 51, "N"},
        {3097, 5, "JGD2000", false, 51, "N"}, {3092, 5, "Tokyo", false, 51, "N"},
        {32601, 60, "WGS 84", false, 1, "N"}, {32701, 60, "WGS 84", false, 1, "S"},
    };
    for (const Family& f : kFamilies) {
        if (code < f.first || code >= f.first + f.count) continue;
        // 6677 - 6669 = 8 gives "IX"; 32654 - 32601 = 53, added to first zone 1, gives "54N".
        const int k = code - f.first;
        if (f.plane) return std::string(f.datum) + " / Japan Plane Rectangular CS " + kRoman[k];
        return std::string(f.datum) + " / UTM zone " + std::to_string(f.firstZone + k) +
               f.hemisphere;
    }
    if (code == 3857) return "WGS 84 / Pseudo-Mercator";
    return {};
}

// A built-in name beats the citation, which speaks only for codes without one or for user-defined
// systems.
std::string Named(uint16_t code, const std::string& known, const std::string& citation) {
    const std::string cited = PrintableText(citation);
    if (code == 0 || code == kUserDefined) return cited.empty() ? "user-defined" : cited;
    std::string name = "EPSG:" + std::to_string(code);
    if (!known.empty()) return name + ", " + known;
    return cited.empty() ? name : name + ", " + cited;
}

}  // namespace

std::string ProjectedSystemName(uint16_t code, const std::string& citation) {
    return Named(code, KnownProjected(code), citation);
}

std::string GeographicSystemName(uint16_t code, uint16_t datum, const std::string& citation) {
    std::string known;
    if (code == 4301) known = "Tokyo";
    // Datum 0 falls through to plain "user-defined".
    if (code == kUserDefined && citation.empty() && datum != 0)
        return "user-defined, datum EPSG:" + std::to_string(datum);
    return Named(code, known, citation);
}
