#include "DemDocument.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <system_error>

#include "ShiftJis.h"
#include "TupleList.h"

namespace {

// Expat reports a namespaced name as "URI|local".
constexpr char kNamespaceSeparator = '|';
constexpr std::string_view kFgdNamespace = "http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema";
constexpr std::string_view kGmlNamespace = "http://www.opengis.net/gml/3.2";

// The largest piece handed to expat at once (its lengths are int).
constexpr std::size_t kMaxFeed = std::size_t{1} << 30;

// The texts of a DEM that the reader keeps.
enum class Field { None, Type, Mesh, Low, High, StartPoint, TupleList };

bool IsName(std::string_view name, std::string_view space, std::string_view local) {
    return name.size() == space.size() + 1 + local.size() &&
           name.compare(0, space.size(), space) == 0 && name[space.size()] == kNamespaceSeparator &&
           name.compare(space.size() + 1, local.size(), local) == 0;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Two whole numbers separated by white space ("224 149"), each 0 .. INT32_MAX.
bool ReadPair(std::string_view text, int64_t& first, int64_t& second) {
    text = Trimmed(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::from_chars_result r = std::from_chars(p, end, first);
    if (r.ec != std::errc() || r.ptr == end || !IsSpace(*r.ptr)) return false;
    p = r.ptr;
    while (p != end && IsSpace(*p)) ++p;
    r = std::from_chars(p, end, second);
    return r.ec == std::errc() && r.ptr == end && first >= 0 && second >= 0 && first <= INT32_MAX &&
           second <= INT32_MAX;
}

// At most a few dozen bytes of text for a message, cut at a character boundary.
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return std::string(text);
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// Where the first tuple list's text lies in the raw bytes: just past a start tag
// "<prefix:tupleList>" (no attributes) up to an end tag of the same name, with no markup
// between. Found by a plain search; the parser then confirms that the start tag is one.
struct RawTupleList {
    bool found = false;
    std::size_t bodyStart = 0;
    std::size_t bodyEnd = 0;
};

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

RawTupleList FindRawTupleList(std::string_view bytes) {
    constexpr std::string_view kLocal = "tupleList>";
    const std::size_t at = bytes.find(kLocal);
    if (at == std::string_view::npos) return {};
    std::size_t lt = at;
    while (lt > 0 && (IsNameByte(bytes[lt - 1]) || bytes[lt - 1] == ':')) --lt;
    if (lt == 0 || bytes[lt - 1] != '<' || (lt != at && bytes[at - 1] != ':')) return {};
    const std::string_view qualified = bytes.substr(lt, at + kLocal.size() - 1 - lt);
    const std::size_t bodyStart = at + kLocal.size();
    const std::size_t bodyEnd = bytes.find('<', bodyStart);
    if (bodyEnd == std::string_view::npos) return {};
    std::string_view rest = bytes.substr(bodyEnd);
    if (rest.substr(0, 2) != "</" || rest.substr(2, qualified.size()) != qualified) return {};
    rest.remove_prefix(2 + qualified.size());
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '>') return {};
    return RawTupleList{true, bodyStart, bodyEnd};
}

struct Dem {
    DemTile tile;
    std::string low;
    std::string high;
    std::string startPoint;
    std::string order;
    bool hasMesh = false;
    bool hasHigh = false;
    bool tuplesRead = false;      // the tuple list was read from the raw bytes
    unsigned long tupleLine = 0;  // the line of the tuple list's start tag
};

class Reader {
  public:
    Reader() : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
        if (!parser_) return;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser_, OnText);
        XML_SetXmlDeclHandler(parser_, OnDeclaration);
        XML_SetUnknownEncodingHandler(parser_, OnUnknownEncoding, nullptr);
    }
    ~Reader() {
        if (parser_) XML_ParserFree(parser_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    DemDocumentResult Read(std::string_view bytes, std::vector<DemTile>& tiles);

  private:
    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEnd(void* data, const XML_Char* name);
    static void XMLCALL OnText(void* data, const XML_Char* text, int length);
    static void XMLCALL OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                      int standalone);
    static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);
    static int XMLCALL ConvertPair(void* data, const char* bytes);

    void Start(std::string_view name, const XML_Char** attributes);
    void End();
    bool Feed(std::string_view bytes, bool last);
    void Refuse(std::string reason);
    // Reads text as the current DEM's tuple list; false when the DEM is refused. With raw
    // text, *deferred is set instead when only the parser may judge the text.
    bool ReadTuples(std::string_view text, TupleText form, bool* deferred);
    void FinishDem();

    XML_Parser parser_;
    std::vector<DemTile> tiles_;
    std::string reason_;
    bool refused_ = false;
    int depth_ = 0;
    bool rootIsDataset_ = false;
    bool rootSeen_ = false;
    int demDepth_ = 0;  // depth of the open DEM element, 0 outside one
    Dem dem_;
    Field field_ = Field::None;
    int fieldDepth_ = 0;
    std::string text_;
    TupleText rawForm_ = TupleText::RawUtf8;  // how the raw bytes read; Parsed: they cannot
    XML_Index tupleBodyStart_ = -1;           // byte index just past the tuple list's start tag
};

void Reader::Refuse(std::string reason) {
    if (refused_) return;
    refused_ = true;
    reason_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
}

void XMLCALL Reader::OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Reader*>(data)->Start(name, attributes);
}

void XMLCALL Reader::OnEnd(void* data, const XML_Char*) {
    static_cast<Reader*>(data)->End();
}

void XMLCALL Reader::OnText(void* data, const XML_Char* text, int length) {
    Reader& reader = *static_cast<Reader*>(data);
    if (reader.field_ != Field::None) reader.text_.append(text, static_cast<std::size_t>(length));
}

void XMLCALL Reader::OnDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    Reader& reader = *static_cast<Reader*>(data);
    if (!encoding) return;
    const std::string_view name(encoding);
    const bool utf8 = name.size() == 5 && (name[0] == 'U' || name[0] == 'u') &&
                      (name[1] == 'T' || name[1] == 't') && (name[2] == 'F' || name[2] == 'f') &&
                      name[3] == '-' && name[4] == '8';
    reader.rawForm_ = utf8                   ? TupleText::RawUtf8
                      : IsShiftJisName(name) ? TupleText::RawShiftJis
                                             : TupleText::Parsed;
}

int XMLCALL Reader::OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    if (!IsShiftJisName(name)) return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) info->map[b] = ShiftJisFirstByte(static_cast<unsigned char>(b));
    info->data = nullptr;
    info->convert = ConvertPair;
    info->release = nullptr;
    return XML_STATUS_OK;
}

int XMLCALL Reader::ConvertPair(void*, const char* bytes) {
    return ShiftJisPair(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]));
}

void Reader::Start(std::string_view name, const XML_Char** attributes) {
    ++depth_;
    if (depth_ == 1) {
        rootSeen_ = true;
        rootIsDataset_ = IsName(name, kFgdNamespace, "Dataset");
        return;
    }
    if (!rootIsDataset_ || field_ != Field::None) return;
    if (demDepth_ == 0) {
        if (IsName(name, kFgdNamespace, "DEM")) {
            demDepth_ = depth_;
            dem_ = Dem{};
        }
        return;
    }
    Field field = Field::None;
    if (depth_ == demDepth_ + 1 && IsName(name, kFgdNamespace, "type")) {
        field = Field::Type;
    } else if (depth_ == demDepth_ + 1 && IsName(name, kFgdNamespace, "mesh")) {
        field = Field::Mesh;
    } else if (IsName(name, kGmlNamespace, "low")) {
        field = Field::Low;
    } else if (IsName(name, kGmlNamespace, "high")) {
        field = Field::High;
    } else if (IsName(name, kGmlNamespace, "startPoint")) {
        field = Field::StartPoint;
    } else if (IsName(name, kGmlNamespace, "tupleList")) {
        field = Field::TupleList;
        dem_.tupleLine = static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_));
        tupleBodyStart_ = XML_GetCurrentByteIndex(parser_) + XML_GetCurrentByteCount(parser_);
    } else if (IsName(name, kGmlNamespace, "sequenceRule")) {
        for (const XML_Char** a = attributes; a[0]; a += 2) {
            if (std::string_view(a[0]) == "order") dem_.order = a[1];
        }
    }
    if (field == Field::None) return;
    field_ = field;
    fieldDepth_ = depth_;
    text_.clear();
}

void Reader::End() {
    if (field_ != Field::None && depth_ == fieldDepth_) {
        const Field field = field_;
        field_ = Field::None;
        switch (field) {
            case Field::Type:
                dem_.tile.type = Trimmed(text_);
                break;
            case Field::Mesh:
                dem_.tile.meshCode = Trimmed(text_);
                dem_.hasMesh = true;
                break;
            case Field::Low:
                dem_.low = text_;
                break;
            case Field::High:
                dem_.high = text_;
                dem_.hasHigh = true;
                break;
            case Field::StartPoint:
                dem_.startPoint = text_;
                break;
            case Field::TupleList:
                if (!dem_.tuplesRead) ReadTuples(text_, TupleText::Parsed, nullptr);
                dem_.tuplesRead = true;
                break;
            case Field::None:
                break;
        }
        text_.clear();
    } else if (demDepth_ != 0 && depth_ == demDepth_) {
        FinishDem();
        demDepth_ = 0;
    }
    --depth_;
}

bool Reader::ReadTuples(std::string_view text, TupleText form, bool* deferred) {
    // The grid envelope comes before the list in every document; it bounds the list's length.
    int64_t lowX = 0, lowY = 0, highX = 0, highY = 0;
    std::size_t limit = static_cast<std::size_t>(kMaxGridPoints);
    if (dem_.hasHigh && ReadPair(dem_.high, highX, highY) &&
        (dem_.low.empty() || ReadPair(dem_.low, lowX, lowY)) && highX >= lowX && highY >= lowY) {
        const int64_t cells = (highX - lowX + 1) * (highY - lowY + 1);
        limit = static_cast<std::size_t>(std::min(cells, kMaxGridPoints));
    }
    std::vector<float>& heights = dem_.tile.heights;
    heights.reserve(std::min(limit, text.size() / 8 + 1));
    const TupleListResult result = ReadTupleList(text, form, limit, heights);
    if (result.status == TupleListStatus::Read) return true;
    if (result.status == TupleListStatus::NeedsParser) {
        heights.clear();
        *deferred = true;
        return true;
    }
    const unsigned long line =
        dem_.tupleLine +
        static_cast<unsigned long>(std::count(
            text.begin(), text.begin() + static_cast<std::ptrdiff_t>(result.offset), '\n'));
    const std::string where = "line " + std::to_string(line) + ": ";
    switch (result.status) {
        case TupleListStatus::OutOfRange:
            Refuse(where + "the height in \"" + Excerpt(result.tuple) + "\" is out of range");
            break;
        case TupleListStatus::TooMany:
            Refuse(where + "the tuple list holds more heights than the grid has cells");
            break;
        default:
            Refuse(where + "\"" + Excerpt(result.tuple) + "\" is not a label and a number");
            break;
    }
    return false;
}

void Reader::FinishDem() {
    DemTile& tile = dem_.tile;
    const std::string name = tile.meshCode.empty() ? "a DEM" : "the DEM of mesh " + tile.meshCode;
    int64_t lowX = 0, lowY = 0, highX = 0, highY = 0, startX = 0, startY = 0;
    if (!dem_.hasMesh || tile.meshCode.empty()) return Refuse("a DEM without its mesh code");
    if (!dem_.hasHigh || !ReadPair(dem_.high, highX, highY) ||
        (!dem_.low.empty() && !ReadPair(dem_.low, lowX, lowY)) || highX < lowX || highY < lowY) {
        return Refuse(name + " has no readable grid envelope (gml:low, gml:high)");
    }
    if (!dem_.order.empty() && dem_.order != "+x-y") {
        return Refuse(name + " stores its cells in the order \"" + Excerpt(dem_.order) +
                      "\", not \"+x-y\"");
    }
    const int64_t cols = highX - lowX + 1;
    const int64_t rows = highY - lowY + 1;
    if (cols * rows > kMaxGridPoints) {
        return Refuse(name + " has " + std::to_string(cols * rows) +
                      " cells, more than 100 million");
    }
    if (!dem_.startPoint.empty() && !ReadPair(dem_.startPoint, startX, startY)) {
        return Refuse(name + " has a startPoint that is not two whole numbers");
    }
    startX -= dem_.startPoint.empty() ? 0 : lowX;
    startY -= dem_.startPoint.empty() ? 0 : lowY;
    if (startX < 0 || startX >= cols || startY < 0 || startY >= rows) {
        return Refuse(name + " has its startPoint outside its grid");
    }
    tile.cols = static_cast<int32_t>(cols);
    tile.rows = static_cast<int32_t>(rows);
    tile.start = startY * cols + startX;
    if (static_cast<int64_t>(tile.heights.size()) > cols * rows - tile.start) {
        return Refuse(name + ": the tuple list holds more heights than the grid has cells after " +
                      "its startPoint");
    }
    tiles_.push_back(std::move(tile));
}

bool Reader::Feed(std::string_view bytes, bool last) {
    do {
        const std::size_t piece = std::min(bytes.size(), kMaxFeed);
        const bool final = last && piece == bytes.size();
        if (XML_Parse(parser_, bytes.data(), static_cast<int>(piece), final) != XML_STATUS_OK) {
            if (!refused_) {
                refused_ = true;
                reason_ = "not well-formed XML (line " +
                          std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                          XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
            }
            return false;
        }
        bytes.remove_prefix(piece);
    } while (!bytes.empty());
    return true;
}

DemDocumentResult Reader::Read(std::string_view bytes, std::vector<DemTile>& tiles) {
    if (!parser_) return {DemDocumentKind::Refused, "not enough memory"};
    if (bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) == 0xFE ||
                              static_cast<unsigned char>(bytes[0]) == 0xFF)) {
        rawForm_ = TupleText::Parsed;  // a UTF-16 byte order mark
    }
    // The tuple list is nearly all of a document. When it is plain text in UTF-8 or Shift_JIS,
    // the parser is given the document without it and the list is read straight from the
    // bytes: the parser still checks every piece of markup, and the list's text is checked as
    // it is read. Reading a DEM5A tile that way is 13 times as fast (ReadDemTile against
    // ReadDemTileThroughParser in bench/GsiBench.cpp: 0.58 against 7.8 ms of CPU time).
    const RawTupleList raw = FindRawTupleList(bytes);
    bool fed = false;
    if (raw.found) {
        if (!Feed(bytes.substr(0, raw.bodyStart), false))
            return {DemDocumentKind::Refused, reason_};
        const std::string_view body = bytes.substr(raw.bodyStart, raw.bodyEnd - raw.bodyStart);
        bool deferred = true;
        if (rawForm_ != TupleText::Parsed && field_ == Field::TupleList &&
            tupleBodyStart_ == static_cast<XML_Index>(raw.bodyStart)) {
            deferred = false;
            if (!ReadTuples(body, rawForm_, &deferred)) return {DemDocumentKind::Refused, reason_};
            dem_.tuplesRead = !deferred;
        }
        if (deferred && !Feed(body, false)) return {DemDocumentKind::Refused, reason_};
        fed = Feed(bytes.substr(raw.bodyEnd), true);
    } else {
        fed = Feed(bytes, true);
    }
    if (!fed) return {DemDocumentKind::Refused, reason_};
    if (!rootSeen_ || !rootIsDataset_) {
        return {DemDocumentKind::NotFgd, "not a 基盤地図情報 document (its root is not Dataset)"};
    }
    if (tiles_.empty()) {
        return {DemDocumentKind::OtherFgd,
                "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル "
                "(DEM) but another package, such as 基本項目"};
    }
    for (DemTile& tile : tiles_) tiles.push_back(std::move(tile));
    return {DemDocumentKind::Dem, {}};
}

}  // namespace

DemDocumentResult ReadDemDocument(std::string_view bytes, std::vector<DemTile>& tiles) {
    const auto reader = std::make_unique<Reader>();
    return reader->Read(bytes, tiles);
}
