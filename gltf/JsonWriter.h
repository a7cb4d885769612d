#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small JSON writer for the glTF document: exact, locale-free and compact. Commas and
// colons are placed by the writer; callers only open, name and close. Numbers are written in
// the shortest form that reads back as the same double, so a float widened to double (an
// accessor's min and max) reads back as exactly that float.
class JsonWriter {
  public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name of the next member of the open object.
    void Key(std::string_view name);
    // A string value: quotes, backslashes and control characters escaped, other bytes (UTF-8)
    // as they are.
    void String(std::string_view value);
    void Int(int64_t value);
    // A finite double; infinity and NaN, which JSON cannot carry, are written as 0.
    void Number(double value);
    void Bool(bool value);

    const std::string& Text() const { return text_; }

  private:
    void BeforeValue();
    void Quoted(std::string_view value);
    void Open(char bracket);
    void Close(char bracket);

    std::string text_;
    std::vector<bool> empty_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};
