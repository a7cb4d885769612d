/*
 * Builds JSON text by appending to one string as the calls arrive. Keys, values and opening
 * brackets first pass through BeforeValue, which places the comma from a stack of one flag per
 * open container. Callers must pair opens with closes and follow each key with one value.
 */
#include "JsonWriter.h"

#include <charconv>
#include <cmath>

void JsonWriter::BeforeValue() {
    // Key already placed this member's comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back()) text_ += ',';
        empty_.back() = false;
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    text_ += bracket;
    empty_.push_back(true);
}

void JsonWriter::Close(char bracket) {
    text_ += bracket;
    empty_.pop_back();
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    Quoted(name);
    text_ += ':';
    afterKey_ = true;
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    Quoted(value);
}

void JsonWriter::Quoted(std::string_view value) {
    text_ += '"';
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (byte < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            text_ += "\\u00";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 15];
        } else {
            text_ += c;
        }
    }
    text_ += '"';
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    // Room for the longest int64_t, 20 characters with its sign, so to_chars cannot run out.
    char digits[24];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Number(double value) {
    BeforeValue();
    if (!std::isfinite(value)) value = 0;
    char digits[32];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}
