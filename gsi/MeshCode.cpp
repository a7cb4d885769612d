#include "MeshCode.h"

#include <string>

#include "XmlSpace.h"

namespace {

// What is wrong with a code, found by one walk that both MeshCodeBounds and MeshCodeProblem
// take, so that the bounds refuse exactly the codes the words are for.
struct CodeCheck {
    enum class Fault { None, Empty, NotADigit, Length, SecondMeshDigit };
    Fault fault = Fault::None;
    std::size_t at = 0;  // NotADigit, SecondMeshDigit: the position in the trimmed code
    std::string_view code;
    int digits[8] = {};
};

CodeCheck Check(std::string_view code) {
    while (!code.empty() && IsXmlSpace(code.front())) code.remove_prefix(1);
    while (!code.empty() && IsXmlSpace(code.back())) code.remove_suffix(1);
    CodeCheck check;
    check.code = code;
    using Fault = CodeCheck::Fault;
    if (code.empty()) {
        check.fault = Fault::Empty;
        return check;
    }
    for (std::size_t k = 0; k < code.size(); ++k) {
        if (code[k] < '0' || code[k] > '9') {
            check.fault = Fault::NotADigit;
            check.at = k;
            return check;
        }
        if (k < 8) check.digits[k] = code[k] - '0';
    }
    if (code.size() != 4 && code.size() != 6 && code.size() != 8) {
        check.fault = Fault::Length;
        return check;
    }
    // A 2nd mesh divides a 1st into eight by eight.
    for (std::size_t k = 4; k < 6 && k < code.size(); ++k) {
        if (check.digits[k] > 7) {
            check.fault = Fault::SecondMeshDigit;
            check.at = k;
            return check;
        }
    }
    return check;
}

// 1 as "1st", 2 as "2nd", 12 as "12th".
std::string Ordinal(std::size_t n) {
    const std::size_t last = n % 10;
    const bool teen = n % 100 >= 11 && n % 100 <= 13;
    const char* suffix = teen || last == 0 || last > 3 ? "th"
                         : last == 1                   ? "st"
                         : last == 2                   ? "nd"
                                                       : "rd";
    return std::to_string(n) + suffix;
}

}  // namespace

std::string MeshCodeProblem(std::string_view code) {
    const CodeCheck check = Check(code);
    using Fault = CodeCheck::Fault;
    switch (check.fault) {
        case Fault::None:
            break;
        case Fault::Empty:
            return "it has no digits";
        case Fault::NotADigit:
            return "its " + Ordinal(check.at + 1) + " character is not a digit";
        case Fault::Length:
            return "it has " + std::to_string(check.code.size()) +
                   " digits, where a mesh code has 4, 6 or 8";
        case Fault::SecondMeshDigit:
            return "its " + Ordinal(check.at + 1) + " digit is " + check.code[check.at] +
                   ", where a 2nd mesh's two digits run from 0 to 7";
    }
    return {};
}

bool MeshCodeBounds(std::string_view code, MeshBounds& bounds) {
    const CodeCheck check = Check(code);
    if (check.fault != CodeCheck::Fault::None) return false;
    const int* digits = check.digits;
    const std::size_t length = check.code.size();
    // 1st mesh: 40' of latitude and 1 degree of longitude.
    int64_t south = (digits[0] * 10 + digits[1]) * int64_t{2400};
    int64_t west = (digits[2] * 10 + digits[3] + 100) * int64_t{3600};
    int64_t height = 2400;
    int64_t width = 3600;
    if (length >= 6) {
        // 2nd mesh: eight by eight squares of 5' x 7'30".
        height = 300;
        width = 450;
        south += digits[4] * height;
        west += digits[5] * width;
    }
    if (length == 8) {
        // 3rd mesh: ten by ten squares of 30" x 45".
        height = 30;
        width = 45;
        south += digits[6] * height;
        west += digits[7] * width;
    }
    bounds = MeshBounds{south, west, south + height, west + width};
    return true;
}
