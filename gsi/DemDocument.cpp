#include "DemDocument.h"

#include "XmlSpace.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <system_error>

#include "CountWords.h"
#include "DemTileSize.h"
#include "MeshCode.h"
#include "PrintableText.h"
#include "ShiftJis.h"
#include "TupleList.h"

namespace {

// Expat reports a namespaced name as "URI|local".
constexpr char kNamespaceSeparator = '|';
constexpr std::string_view kFgdNamespace = "http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema";
constexpr std::string_view kGmlNamespace = "http://www.opengis.net/gml/3.2";

// The largest piece handed to expat at once (its lengths are int).
constexpr std::size_t kMaxFeed = std::size_t{1} << 30;

// The piece handed to expat between two reports of progress.
constexpr std::size_t kReportFeed = std::size_t{4} << 20;

// The texts of a DEM that the reader keeps.
enum class Field { None, Type, Mesh, Low, High, StartPoint, TupleList };

const char* FieldName(Field field) {
    switch (field) {
        case Field::Type:
            return "type";
        case Field::Mesh:
            return "mesh";
        case Field::Low:
            return "gml:low";
        case Field::High:
            return "gml:high";
        case Field::StartPoint:
            return "gml:startPoint";
        case Field::TupleList:
            return "gml:tupleList";
        case Field::None:
            break;
    }
    return "";
}

bool IsName(std::string_view name, std::string_view space, std::string_view local) {
    return name.size() == space.size() + 1 + local.size() &&
           name.compare(0, space.size(), space) == 0 && name[space.size()] == kNamespaceSeparator &&
           name.compare(space.size() + 1, local.size(), local) == 0;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Two whole numbers separated by white space ("224 149"), each 0 .. INT32_MAX.
bool ReadPair(std::string_view text, int64_t& first, int64_t& second) {
    text = Trimmed(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::from_chars_result r = std::from_chars(p, end, first);
    if (r.ec != std::errc() || r.ptr == end || !IsXmlSpace(*r.ptr)) return false;
    p = r.ptr;
    while (p != end && IsXmlSpace(*p)) ++p;
    r = std::from_chars(p, end, second);
    return r.ec == std::errc() && r.ptr == end && first >= 0 && second >= 0 && first <= INT32_MAX &&
           second <= INT32_MAX;
}

// At most a few dozen bytes of text for a message, cut at a character boundary, printable.
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return PrintableText(text);
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return PrintableText(text.substr(0, cut)) + "...";
}

// The line breaks in text as the XML parser counts them: CR LF, CR and LF each end a line.
unsigned long LineBreaks(std::string_view text) {
    unsigned long breaks = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')))
            ++breaks;
    }
    return breaks;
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
    while (!rest.empty() && IsXmlSpace(rest.front())) rest.remove_prefix(1);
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
    bool headChecked = false;     // its mesh code and envelope were found sound
    bool tuplesRead = false;      // the tuple list was read from the raw bytes
    unsigned long tupleLine = 0;  // the line of the tuple list's start tag
    int64_t lowX = 0;             // the envelope, once checked
    int64_t lowY = 0;
    int64_t cols = 0;
    int64_t rows = 0;
};

class Reader {
  public:
    Reader() : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
        if (!parser_) return;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser_, OnText);
        XML_SetXmlDeclHandler(parser_, OnDeclaration);
        XML_SetStartDoctypeDeclHandler(parser_, OnDoctype);
        XML_SetUnknownEncodingHandler(parser_, OnUnknownEncoding, nullptr);
    }
    ~Reader() {
        if (parser_) XML_ParserFree(parser_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    DemDocumentResult Read(std::string_view bytes, std::vector<DemTile>& tiles, Progress* progress);
    DemHead ReadHead(std::string_view bytes, bool whole);

  private:
    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEnd(void* data, const XML_Char* name);
    static void XMLCALL OnText(void* data, const XML_Char* text, int length);
    static void XMLCALL OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                      int standalone);
    static void XMLCALL OnDoctype(void* data, const XML_Char* name, const XML_Char* system,
                                  const XML_Char* publicId, int internalSubset);
    static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);
    static int XMLCALL ConvertPair(void* data, const char* bytes);

    void Start(std::string_view name, const XML_Char** attributes);
    void End();
    void Text(std::string_view text);
    bool Feed(std::string_view bytes, bool last);
    // Counts bytes as read and reports the part of the document read so far; false (the
    // document refused) when the progress asks to stop.
    bool Report(std::size_t bytes);
    void Refuse(std::string reason);
    // The result of a refused read, with the refusal's kind and details.
    DemDocumentResult Refused() const {
        return {DemDocumentKind::Refused, reason_, faultKind_, details_};
    }
    // The line the parser is at in the document, counting the lines of a tuple list that was
    // read straight from the bytes instead of being handed to the parser.
    unsigned long Line();
    // Checks the current DEM's mesh code and grid envelope (and that the envelope fits its
    // type's grid over its mesh) and keeps the envelope in dem_; false when it is refused.
    bool CheckHead();
    // Ends reading at the head of the current DEM (ReadHead), once that head is sound.
    void FinishHead();
    // Reads text as the current DEM's tuple list; false when the DEM is refused. With raw
    // text, *deferred is set instead when only the parser may judge the text.
    bool ReadTuples(std::string_view text, TupleText form, bool* deferred);
    void FinishDem();

    XML_Parser parser_;
    Progress* progress_ = nullptr;  // where the whole document's reading is reported
    std::size_t documentBytes_ = 0;
    std::size_t readBytes_ = 0;
    std::vector<DemTile> tiles_;
    std::string reason_;
    FaultKind faultKind_ = FaultKind::BadContent;  // what kind of fault the refusal is
    std::vector<std::string> details_;
    bool refused_ = false;
    bool headOnly_ = false;  // reading only up to the first DEM's tuple list (ReadHead)
    bool headRead_ = false;  // ... and that head has been read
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
    std::string_view skippedList_;            // the tuple list read without the parser
    unsigned long skippedLines_ = 0;          // its line breaks, once counted
    bool skippedCounted_ = false;
};

void Reader::Refuse(std::string reason) {
    if (refused_) return;
    refused_ = true;
    reason_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
}

unsigned long Reader::Line() {
    // Counted only when a line is asked for after the list: a refusal.
    if (!skippedCounted_ && !skippedList_.empty()) {
        skippedLines_ = LineBreaks(skippedList_);
        skippedCounted_ = true;
    }
    return static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_)) + skippedLines_;
}

void XMLCALL Reader::OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Reader*>(data)->Start(name, attributes);
}

void XMLCALL Reader::OnEnd(void* data, const XML_Char*) {
    static_cast<Reader*>(data)->End();
}

void XMLCALL Reader::OnText(void* data, const XML_Char* text, int length) {
    Reader& reader = *static_cast<Reader*>(data);
    if (reader.field_ != Field::None) reader.Text({text, static_cast<std::size_t>(length)});
}

void Reader::Text(std::string_view text) {
    // A field grows only as far as real documents need: a claim of gigabytes of blanks in
    // gml:high stops here, a few KB in, not when memory runs out.
    if (field_ != Field::TupleList && text_.size() + text.size() > kMaxDemFieldBytes) {
        return Refuse("line " + std::to_string(Line()) + ": " + FieldName(field_) +
                      " holds more than " + std::to_string(kMaxDemFieldBytes) + " bytes of text");
    }
    text_.append(text);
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

void XMLCALL Reader::OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // A declared entity that is not read (an external one) would vanish from the text without a
    // word, and one that is would change what the text says: no download has a declaration.
    Reader& reader = *static_cast<Reader*>(data);
    reader.Refuse("line " + std::to_string(reader.Line()) +
                  ": a document type declaration (<!DOCTYPE>), which 基盤地図情報 documents "
                  "never have");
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
        if (headOnly_ && !rootIsDataset_) XML_StopParser(parser_, XML_FALSE);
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
        // The head (mesh code, envelope) stands before the list in every document: checked
        // here, it bounds the list before a height of it is kept.
        if (headOnly_) return FinishHead();
        if (dem_.hasMesh && dem_.hasHigh && !CheckHead()) return;
        field = Field::TupleList;
        dem_.tupleLine = Line();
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
        if (headOnly_) {
            FinishHead();
        } else {
            FinishDem();
        }
        demDepth_ = 0;
    }
    --depth_;
}

bool Reader::CheckHead() {
    if (dem_.headChecked) return true;
    const DemTile& tile = dem_.tile;
    if (!dem_.hasMesh || tile.meshCode.empty()) {
        Refuse("a DEM without its mesh code");
        return false;
    }
    MeshBounds mesh{};
    if (!MeshCodeBounds(tile.meshCode, mesh)) {
        Refuse("\"" + Excerpt(tile.meshCode) + "\" is not a mesh code");
        return false;
    }
    const std::string name = "the DEM of mesh " + tile.meshCode;
    int64_t lowX = 0, lowY = 0, highX = 0, highY = 0;
    if (!dem_.hasHigh || !ReadPair(dem_.high, highX, highY) ||
        (!dem_.low.empty() && !ReadPair(dem_.low, lowX, lowY)) || highX < lowX || highY < lowY) {
        Refuse(name + " has no readable grid envelope (gml:low, gml:high)");
        return false;
    }
    const int64_t cols = highX - lowX + 1;
    const int64_t rows = highY - lowY + 1;
    const TileSizeLimit largest = LargestTileGrid(tile.type, mesh);
    if (cols > largest.cols || rows > largest.rows) {
        const std::string claim = name + " claims " + std::to_string(cols) + "x" +
                                  std::to_string(rows) + " points, more than ";
        const std::string most = std::to_string(largest.cols) + "x" + std::to_string(largest.rows);
        faultKind_ = FaultKind::TooLarge;
        if (largest.spacing.empty()) {
            Refuse(claim + "a tile of a type not known (\"" + Excerpt(tile.type) +
                   "\") may have (" + most + ")");
        } else {
            Refuse(claim + "a " + Excerpt(tile.type) + " tile has over its mesh (" + most + " at " +
                   std::string(largest.spacing) + ")");
        }
        return false;
    }
    if (cols * rows > kMaxGridPoints) {
        faultKind_ = FaultKind::TooLarge;
        Refuse(name + " has " + std::to_string(cols * rows) + " cells, more than " +
               MillionCount(kMaxGridPoints));
        return false;
    }
    dem_.lowX = lowX;
    dem_.lowY = lowY;
    dem_.cols = cols;
    dem_.rows = rows;
    dem_.headChecked = true;
    return true;
}

void Reader::FinishHead() {
    if (!CheckHead()) return;
    headRead_ = true;
    dem_.tile.cols = static_cast<int32_t>(dem_.cols);
    dem_.tile.rows = static_cast<int32_t>(dem_.rows);
    XML_StopParser(parser_, XML_FALSE);
}

bool Reader::ReadTuples(std::string_view text, TupleText form, bool* deferred) {
    // The grid envelope comes before the list in every document, where it was checked; it
    // bounds the list's length. Without one there, the list is bounded by the text's length.
    const std::size_t limit =
        dem_.headChecked ? static_cast<std::size_t>(dem_.cols * dem_.rows)
                         : std::min(text.size() / 2 + 1, static_cast<std::size_t>(kMaxGridPoints));
    std::vector<float>& heights = dem_.tile.heights;
    heights.reserve(std::min(limit, text.size() / 8 + 1));
    const TupleListResult result = ReadTupleList(text, form, limit, heights);
    if (result.status == TupleListStatus::Read) return true;
    if (result.status == TupleListStatus::NeedsParser) {
        heights.clear();
        *deferred = true;
        return true;
    }
    const unsigned long line = dem_.tupleLine + LineBreaks(text.substr(0, result.offset));
    const std::string where = "line " + std::to_string(line) + ": ";
    switch (result.status) {
        case TupleListStatus::OutOfRange:
            Refuse(where + "the height in \"" + Excerpt(result.tuple) +
                   "\" lies beyond 100 km of sea level");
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
    if (!CheckHead()) return;
    DemTile& tile = dem_.tile;
    const std::string name = "the DEM of mesh " + tile.meshCode;
    if (!dem_.order.empty() && dem_.order != "+x-y") {
        return Refuse(name + " stores its cells in the order \"" + Excerpt(dem_.order) +
                      "\", not \"+x-y\"");
    }
    const int64_t cols = dem_.cols;
    const int64_t rows = dem_.rows;
    int64_t startX = 0, startY = 0;
    if (!dem_.startPoint.empty() && !ReadPair(dem_.startPoint, startX, startY)) {
        return Refuse(name + " has a startPoint that is not two whole numbers");
    }
    startX -= dem_.startPoint.empty() ? 0 : dem_.lowX;
    startY -= dem_.startPoint.empty() ? 0 : dem_.lowY;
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

bool Reader::Report(std::size_t bytes) {
    readBytes_ += bytes;
    if (!progress_ || documentBytes_ == 0) return true;
    if (progress_->Advance(static_cast<double>(readBytes_) / static_cast<double>(documentBytes_)))
        return true;
    Refuse("cancelled");
    faultKind_ = FaultKind::Cancelled;
    return false;
}

bool Reader::Feed(std::string_view bytes, bool last) {
    do {
        const std::size_t piece = std::min(bytes.size(), progress_ ? kReportFeed : kMaxFeed);
        const bool final = last && piece == bytes.size();
        if (XML_Parse(parser_, bytes.data(), static_cast<int>(piece), final) != XML_STATUS_OK) {
            if (!refused_ && XML_GetErrorCode(parser_) != XML_ERROR_ABORTED) {
                refused_ = true;
                faultKind_ = FaultKind::NotWellFormed;
                details_ = {std::to_string(Line())};
                reason_ = "not well-formed XML (line " + details_[0] + ": " +
                          XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
            }
            return false;
        }
        bytes.remove_prefix(piece);
        if (!Report(piece)) return false;
    } while (!bytes.empty());
    return true;
}

constexpr std::string_view kNotFgd = "not a 基盤地図情報 document (its root is not Dataset)";
constexpr std::string_view kOtherFgd =
    "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) but "
    "another package, such as 基本項目";

DemDocumentResult Reader::Read(std::string_view bytes, std::vector<DemTile>& tiles,
                               Progress* progress) {
    if (!parser_) {
        return {DemDocumentKind::Refused, "not enough memory", FaultKind::NotEnoughMemory, {}};
    }
    progress_ = progress;
    documentBytes_ = bytes.size();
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
        if (!Feed(bytes.substr(0, raw.bodyStart), false)) return Refused();
        const std::string_view body = bytes.substr(raw.bodyStart, raw.bodyEnd - raw.bodyStart);
        bool deferred = true;
        if (rawForm_ != TupleText::Parsed && field_ == Field::TupleList &&
            tupleBodyStart_ == static_cast<XML_Index>(raw.bodyStart)) {
            deferred = false;
            if (!ReadTuples(body, rawForm_, &deferred)) return Refused();
            dem_.tuplesRead = !deferred;
            if (!deferred && !Report(body.size())) return Refused();
        }
        if (deferred) {
            if (!Feed(body, false)) return Refused();
        } else {
            skippedList_ = body;  // the parser's line numbers from here on miss its lines
        }
        fed = Feed(bytes.substr(raw.bodyEnd), true);
    } else {
        fed = Feed(bytes, true);
    }
    if (!fed || refused_) return Refused();
    if (!rootSeen_ || !rootIsDataset_) {
        return {DemDocumentKind::NotFgd, std::string(kNotFgd), FaultKind::NotAnInput, {}};
    }
    if (tiles_.empty()) {
        return {DemDocumentKind::OtherFgd, std::string(kOtherFgd), FaultKind::OtherPackage, {}};
    }
    for (DemTile& tile : tiles_) tiles.push_back(std::move(tile));
    return {DemDocumentKind::Dem, {}, FaultKind::None, {}};
}

DemHead Reader::ReadHead(std::string_view bytes, bool whole) {
    DemHead head;
    if (!parser_) {
        head.reason = "not enough memory";
        head.faultKind = FaultKind::NotEnoughMemory;
        return head;
    }
    headOnly_ = true;
    if (bytes.size() > kMaxDemHeadBytes) {
        bytes = bytes.substr(0, kMaxDemHeadBytes);
        whole = false;
    }
    const bool atLimit = !whole && bytes.size() == kMaxDemHeadBytes;
    Feed(bytes, whole);
    if (headRead_) {
        head.kind = DemDocumentKind::Dem;
        head.tile = std::move(dem_.tile);
        return head;
    }
    if (refused_) {
        head.reason = reason_;
        head.faultKind = faultKind_;
        head.details = details_;
        return head;
    }
    if (rootSeen_ && !rootIsDataset_) {
        head.kind = DemDocumentKind::NotFgd;
        head.reason = kNotFgd;
        return head;
    }
    if (!whole && !atLimit) {
        head.needsMore = true;
        return head;
    }
    const std::string within =
        whole ? std::string() : " within its first " + std::to_string(kMaxDemHeadBytes) + " bytes";
    if (demDepth_ != 0) {
        head.reason = (dem_.hasMesh ? "the DEM of mesh " + Excerpt(dem_.tile.meshCode) : "a DEM") +
                      " does not begin its tuple list" + within;
    } else if (rootIsDataset_) {
        head.kind = DemDocumentKind::OtherFgd;
        head.reason = kOtherFgd;
    } else {
        head.kind = DemDocumentKind::NotFgd;
        head.reason = "not a 基盤地図情報 document (no root element" + within + ")";
    }
    return head;
}

}  // namespace

DemDocumentResult ReadDemDocument(std::string_view bytes, std::vector<DemTile>& tiles,
                                  Progress* progress) {
    const auto reader = std::make_unique<Reader>();
    return reader->Read(bytes, tiles, progress);
}

DemHead ReadDemHead(std::string_view bytes, bool whole) {
    const auto reader = std::make_unique<Reader>();
    return reader->ReadHead(bytes, whole);
}
