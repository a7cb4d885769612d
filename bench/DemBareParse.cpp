// The floor a DEM document read is measured against (bench/dem-join-timing.sh): each document
// read whole, its tuple list found, every tuple's value parsed into a float, nothing checked
// (no XML, no labels, no bounds), on one thread:
//   dem_bare_parse FILE...
// Prints the tuples read and a sum of their values, so that no work is left out.

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Reads the whole file into bytes, reusing its memory; false when it cannot be read.
bool ReadFile(const char* path, std::vector<char>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return got == bytes.size();
}

// "label,value" per line: each value's digits, with an optional minus and
// decimal point, as a float.
void ParseTuples(const char* p, const char* end, std::vector<float>& values) {
    static const float kScale[] = {1.0f, 0.1f, 0.01f, 0.001f, 1e-4f, 1e-5f, 1e-6f, 1e-7f};
    for (;;) {
        while (p != end && *p != ',') ++p;
        if (p == end) return;
        ++p;
        const bool negative = *p == '-';
        p += negative;
        long digits = 0;
        int decimals = -1;
        for (;; ++p) {
            if (*p >= '0' && *p <= '9') {
                digits = digits * 10 + (*p - '0');
                decimals += decimals >= 0;
            } else if (*p == '.') {
                decimals = 0;
            } else {
                break;
            }
        }
        const float value = static_cast<float>(digits) * kScale[decimals < 0 ? 0 : decimals & 7];
        values.push_back(negative ? -value : value);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char> bytes;
    std::vector<float> values;
    std::size_t tuples = 0;
    double sum = 0.0;
    for (int k = 1; k < argc; ++k) {
        if (!ReadFile(argv[k], bytes)) {
            std::fprintf(stderr, "dem_bare_parse: cannot read %s\n", argv[k]);
            return 1;
        }
        bytes.push_back('<');  // stops the last tuple
        const std::string_view text(bytes.data(), bytes.size());
        const std::size_t list = text.find("<gml:tupleList>");
        if (list == std::string_view::npos) continue;
        const std::size_t end = text.find('<', list + 1);
        values.clear();
        ParseTuples(bytes.data() + list + 15, bytes.data() + end, values);
        tuples += values.size();
        for (const float value : values) sum += value;
    }
    std::printf("%zu tuples, sum %.6g\n", tuples, sum);
    return 0;
}
