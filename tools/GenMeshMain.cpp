// tarnquil-genmesh: writes a synthetic elevation mesh file, for trying the converter out and
// for tests and benchmarks that need realistic input.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "MeshGenerator.h"
#include "Version.h"

namespace {

const char kUsage[] =
    "usage: tarnquil-genmesh [options] OUTPUT\n"
    "  --cols N        points per row (1-999, default 200)\n"
    "  --rows N        rows (1-999, default 200)\n"
    "  --lat1 D:M:S    latitude of the first corner (default 35:00:00)\n"
    "  --lon1 D:M:S    longitude of the first corner (default 139:00:00)\n"
    "  --lat2 D:M:S    latitude of the second corner (default 35:05:00)\n"
    "  --lon2 D:M:S    longitude of the second corner (default 139:07:30)\n"
    "  --seed N        terrain seed (default 1)\n"
    "  --coast         put part of the sheet under the sea\n"
    "  --omit-row J    flag row J (from 0) as absent; may be repeated\n"
    "  --version       print the version\n";

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
    // Succeeds only when the number fills the whole text: "12x" stops short of end and fails, as
    // do an empty text, a leading blank or plus sign, and a number too large for T. With the
    // unsigned seed, a minus sign fails too.
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

// For "139:07:30" the colons are at 3 and 6, which gives "139", "07" and "30". A third colon would
// stay in the seconds part and make it fail. Ranges are left to CheckMeshOptions, and angle may be
// partly overwritten when this returns false.
bool ParseAngle(std::string_view text, DmsAngle& angle) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    return ParseWhole(text.substr(0, first), angle.degrees) &&
           ParseWhole(text.substr(first + 1, second - first - 1), angle.minutes) &&
           ParseWhole(text.substr(second + 1), angle.seconds);
}

// Exit status 2 stands for a bad command line, which keeps it apart from the 1 that main returns
// when writing fails.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tarnquil-genmesh: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    MeshOptions options;
    std::string output;
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        const bool hasValue = a + 1 < argc;
        // Only a look ahead: the value counts as consumed at the ++a that ends the loop body.
        // Branches that take no value must therefore leave by continue, or the argument after them
        // would be skipped.
        const std::string_view value = hasValue ? argv[a + 1] : "";
        bool ok = true;
        if (arg == "--coast") {
            options.coast = true;
            continue;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("tarnquil-genmesh " TARNQUIL_VERSION_TEXT);
            return 0;
        } else if (arg == "--cols") {
            ok = hasValue && ParseWhole(value, options.cols);
        } else if (arg == "--rows") {
            ok = hasValue && ParseWhole(value, options.rows);
        } else if (arg == "--seed") {
            ok = hasValue && ParseWhole(value, options.seed);
        } else if (arg == "--lat1") {
            ok = hasValue && ParseAngle(value, options.lat1);
        } else if (arg == "--lon1") {
            ok = hasValue && ParseAngle(value, options.lon1);
        } else if (arg == "--lat2") {
            ok = hasValue && ParseAngle(value, options.lat2);
        } else if (arg == "--lon2") {
            ok = hasValue && ParseAngle(value, options.lon2);
        } else if (arg == "--omit-row") {
            int row = 0;
            ok = hasValue && ParseWhole(value, row);
            // The row cannot be checked against the row count yet, since --rows may still follow;
            // CheckMeshOptions does it after the loop.
            if (ok) options.omittedRows.push_back(row);
        } else if (!arg.empty() && arg[0] == '-') {
            // Values have been stepped over by now, so "--omit-row -1" does not end up here. An
            // output name that begins with a dash does, and needs a form such as "./-name".
            return Fail("unknown option " + std::string(arg));
        } else if (output.empty()) {
            output = arg;
            continue;
        } else {
            return Fail("more than one output file");
        }
        if (!ok) return Fail("bad or missing value for " + std::string(arg));
        ++a;
    }
    if (output.empty()) return Fail("no output file");
    // WriteMeshFile makes the same check but returns only false, so the reason has to be fetched
    // here to be shown.
    const std::string problem = CheckMeshOptions(options);
    if (!problem.empty()) return Fail(problem);
    if (!WriteMeshFile(output, options)) {
        std::fprintf(stderr, "tarnquil-genmesh: cannot write %s: %s\n", output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
