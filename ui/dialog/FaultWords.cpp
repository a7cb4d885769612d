#include "FaultWords.h"

#include <cstddef>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

#include "PathParts.h"
#include "SystemReason.h"

namespace {

// The words for a fault: the first entry of its kind whose phrase the converter's text holds,
// else the kind's entry without a phrase. The converter's own words never reach the user: they
// only choose the sentence, so a reason worded anew in the core falls back to its kind's words
// instead of showing English.
//
// In the words, "{file}" stands for the name of the file at fault (without its folder), or
// "ファイル" when the fault names none; "{name}" for that name or nothing; "{1}" to "{4}" for
// the fault's details, "{why}" for the system's reason, "{line}" for the
// line the text names, "{tiles}" for the tiles it names (their mesh codes, and their files
// where it says), "{points}" for the first grid size it names ("225 × 150 点"). A piece that
// is not there leaves out the parentheses around it, or itself and the blanks beside it.
struct Words {
    FaultKind kind;
    const char* phrase;  // in the converter's text; null for the kind's own words
    const char* words;
};

const Words kWords[] = {
    {FaultKind::CannotOpen, "not a UTF-8 name", "{file} を開けません（名前の文字を扱えません）"},
    {FaultKind::CannotOpen, "no such readable file",
     "{file} を開けません（ファイルがないか、読み込めません）"},
    {FaultKind::CannotOpen, nullptr, "{file} を開けません（{why}）"},

    {FaultKind::CannotRead, "read again", "{file} を読み直せません（一度しか読めない入力です）"},
    {FaultKind::CannotRead, nullptr, "{file} を読み込めません（{why}）"},

    {FaultKind::NotAnInput, "cannot be joined with",
     "{file} はほかの入力と種類が違うため、一つに結合できません"},
    {FaultKind::NotAnInput, " alone",
     "{file} はほかのファイルと結合できません。一つずつ開いてください"},
    {FaultKind::NotAnInput, "no input", "入力ファイルがありません"},
    {FaultKind::NotAnInput, nullptr,
     "{file} は数値地図のメッシュファイルでも基盤地図情報の数値標高モデルでもありません"},

    {FaultKind::NotWellFormed, nullptr, "{file} は文書の書き方が正しくありません（{1} 行目）"},
    {FaultKind::OtherPackage, nullptr,
     "{file} は数値標高モデルではなく、基本項目など別の基盤地図情報です"},
    {FaultKind::NoDem, "to join", "結合する数値標高モデルがありません"},
    {FaultKind::NoDem, nullptr, "{file} には数値標高モデルがありません"},
    {FaultKind::MixedResolutions, "pixel sizes",
     "画素の大きさが違うラスターは結合できません（{1} と {2}）"},
    {FaultKind::MixedResolutions, nullptr,
     "解像度が整数倍の関係にないタイルは結合できません（{1} と {2}）"},

    {FaultKind::TooLarge, "too far apart",
     "タイルが離れすぎていて、一つの地形に結合できません（{tiles}）。"
     "離れたタイルは別々に開いてください"},
    {FaultKind::TooLarge, "rasters too far apart",
     "ラスターが離れすぎていて、一つの地形に結合できません。離れたラスターは別々に開いてください"},
    {FaultKind::TooLarge, "joined grid",
     "結合した地形の点が多すぎて扱えません（{points}）。タイルを分けて開いてください"},
    {FaultKind::TooLarge, " claims ",
     "{file} のタイルの点の数（{points}）が、その種類のタイルにありうる数を超えています"},
    {FaultKind::TooLarge, " cells, more than",
     "{file} のタイルは点が多すぎて扱えません（{points}）"},
    {FaultKind::TooLarge, "nested", "{file} は圧縮ファイルの入れ子が深すぎて扱えません"},
    {FaultKind::TooLarge, "unpack", "{file} は展開すると大きすぎて扱えません"},
    {FaultKind::TooLarge, "colour ramp", "段彩ファイル {name} は大きすぎます"},
    {FaultKind::TooLarge, "to simplify", "点が多すぎて簡略化できません。範囲を狭めてください"},
    {FaultKind::TooLarge, "too large for",
     "モデルが大きすぎて、この形式では保存できません。範囲を狭めるか点の数を減らしてください"},
    {FaultKind::TooLarge, "line longer",
     "{file} には数値地図のメッシュファイルにはない長さの行があります"},
    {FaultKind::TooLarge, nullptr, "{file} は大きすぎて扱えません"},

    {FaultKind::NotEnoughMemory, nullptr, "メモリが足りません"},

    {FaultKind::BadContent, "header rejected", "{file} の先頭の行（点の数と四隅）を読み取れません"},
    {FaultKind::BadContent, "ends before its last row", "{file} は最後の行より前で終わっています"},
    {FaultKind::BadContent, "document type declaration",
     "{file} には基盤地図情報の文書にはない文書型宣言があります（{line} 行目）"},
    {FaultKind::BadContent, "beyond 100 km",
     "{file} には海面から 100 キロメートルより離れた標高があります（{line} 行目）"},
    {FaultKind::BadContent, "more heights than",
     "{file} には格子の点より多くの標高があります（{line} 行目）"},
    {FaultKind::BadContent, "not a label and a number",
     "{file} には標高として読めない値があります（{line} 行目）"},
    {FaultKind::BadContent, "bytes of text", "{file} の項目の文字が長すぎます（{line} 行目）"},
    {FaultKind::BadContent, "without its mesh code",
     "{file} の数値標高モデルにメッシュコードがありません"},
    {FaultKind::BadContent, "is not a mesh code", "{file} のメッシュコードが正しくありません"},
    {FaultKind::BadContent, "grid envelope", "{file} の格子の範囲を読み取れません（{tiles}）"},
    {FaultKind::BadContent, "in the order", "{file} は標高を読めない順に並べています（{tiles}）"},
    {FaultKind::BadContent, "startPoint", "{file} の格子の始まりの点が正しくありません（{tiles}）"},
    {FaultKind::BadContent, "has no grid", "{file} のタイルには格子がありません（{tiles}）"},
    {FaultKind::BadContent, "do not line up", "タイルの格子がずれていて結合できません"},
    {FaultKind::BadContent, "was not among the tiles",
     "{file} のタイルが、最初に読んだときのものと違います（{tiles}）"},
    {FaultKind::BadContent, "two different tiles",
     "同じメッシュコードの違うタイルが二つあります（{tiles}）"},
    {FaultKind::BadContent, "not on the lattice",
     "{file} の画素がほかのラスターの画素の並びからずれていて、結合できません"},
    {FaultKind::BadContent, "no coordinate system", "{file} には座標系がありません"},
    {FaultKind::BadContent, "a projected system",
     "{file} は投影座標系のラスターです。緯度経度のラスターを開いてください"},
    {FaultKind::BadContent, "geographic system other than",
     "{file} の座標系は扱えません（世界測地系と日本測地系 2000・2011 の緯度経度を読み込めます）"},
    {FaultKind::BadContent, "zip archive", "{file} は壊れているか、読み込めない圧縮ファイルです"},
    {FaultKind::BadContent, nullptr, "{file} の内容を読み取れません"},

    {FaultKind::CannotWrite, "no grid is loaded", "地形が読み込まれていないため保存できません"},
    {FaultKind::CannotWrite, "has no points", "モデルに点がないため保存できません"},
    {FaultKind::CannotWrite, nullptr, "{file} を保存できませんでした（{why}）"},
    {FaultKind::NoExtent, nullptr, "東西または南北の広がりがないため、モデルを作れません"},
    {FaultKind::NoLand, nullptr, "海とデータのない点を除くと何も残らないため、立体を作れません"},
    {FaultKind::BadTiles, "tile gap",
     "タイルのすき間がタイルの幅より狭くないため、タイルに分けられません"},
    {FaultKind::BadTiles, nullptr, "範囲の点が足りないため、その数のタイルに分けられません"},
    {FaultKind::TextureUnreadable, nullptr, "テクスチャ画像 {1} を読み込めません（{why}）"},
    {FaultKind::SameAsInput, nullptr, "{file} は入力ファイルです。入力ファイルには保存できません"},
    {FaultKind::BadRamp, "no colour line", "段彩ファイル {name} には色の行がありません"},
    {FaultKind::BadRamp, nullptr, "段彩ファイル {name} の {1} 行目が読めません"},

    {FaultKind::BadArea, "is not a mesh code",
     "メッシュコードが正しくありません（4 桁、6 桁または 8 桁の数字です）"},
    {FaultKind::BadArea, "lies outside the grid",
     "範囲が地形の外です（地形は北緯 {1}〜{3} 度、東経 {2}〜{4} 度）"},
    {FaultKind::BadArea, "no extent", "この地形には緯度経度の広がりがないため、範囲を選べません"},
    {FaultKind::BadArea, "not numbers", "範囲の角が数ではありません"},
    {FaultKind::BadArea, nullptr, "範囲が地形の外です"},
    {FaultKind::Cancelled, nullptr, "中止しました"},
};

// A kind this table does not know yet still gets Japanese words.
// The words for an output that would replace a file the model is made from other than an
// input, by what the file is (the fault's second detail).
const std::pair<const char*, const char*> kSourceWords[] = {
    {"texture", "{file} はテクスチャ画像です。テクスチャ画像には保存できません"},
    {"colour ramp", "{file} は段彩ファイルです。段彩ファイルには保存できません"},
};

const char* const kUnknownKind = "{file} を処理できませんでした";

bool HasLatinLetter(std::string_view text) {
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

// The system's reason in Japanese. Windows words the uncommon ones in the user's language and
// those are taken as they come; other systems word them in English, which is not shown: their
// code is, so that the reason can still be looked up.
std::string SystemWhy(const std::error_code& code) {
    const std::error_condition error = PortableCondition(code);
    const std::pair<std::errc, const char*> reasons[] = {
        {std::errc::no_such_file_or_directory, "ファイルがありません"},
        {std::errc::permission_denied, "アクセスが許可されていません"},
        {std::errc::operation_not_permitted, "アクセスが許可されていません"},
        {std::errc::no_space_on_device, "ディスクの空きが足りません"},
        {std::errc::not_enough_memory, "メモリが足りません"},
        {std::errc::is_a_directory, "フォルダです"},
        {std::errc::not_a_directory, "途中の名前がフォルダではありません"},
        {std::errc::read_only_file_system, "書き込みできない場所です"},
        {std::errc::filename_too_long, "名前が長すぎます"},
        {std::errc::illegal_byte_sequence, "名前の文字を扱えません"},
        {std::errc::too_many_files_open, "開いているファイルが多すぎます"},
        {std::errc::too_many_files_open_in_system, "開いているファイルが多すぎます"},
        {std::errc::file_too_large, "ファイルが大きすぎます"},
        {std::errc::io_error, "ディスクの読み書きに失敗しました"},
        {std::errc::device_or_resource_busy, "ほかのプログラムが使っています"},
        {std::errc::text_file_busy, "ほかのプログラムが使っています"},
        {std::errc::file_exists, "同じ名前のファイルがあります"},
        {std::errc::no_such_device, "ドライブがありません"},
        {std::errc::no_such_device_or_address, "ドライブがありません"},
        {std::errc::invalid_argument, "名前が正しくありません"},
        {std::errc::cross_device_link, "別のドライブには移せません"},
    };
    for (const auto& [condition, words] : reasons)
        if (error == condition) return words;
    std::string system = SystemReason(code);
    static const std::string fullStop = "。";
    if (system.size() >= fullStop.size() &&
        system.compare(system.size() - fullStop.size(), fullStop.size(), fullStop) == 0)
        system.resize(system.size() - fullStop.size());
    if (!system.empty() && !HasLatinLetter(system)) return system;
    return "システムのエラー番号 " + std::to_string(code.value());
}

// Why, for the words' "{why}": the system's reason, or the image reader's own.
std::string Why(const Fault& fault) {
    if (fault.system) return SystemWhy(fault.system);
    if (fault.kind == FaultKind::TextureUnreadable) {
        // The image reader's own reasons, which carry no system code.
        const std::pair<const char*, const char*> reasons[] = {
            {"not a regular file", "ファイルではありません"},
            {"larger than", "ファイルが大きすぎます"},
            {"not an image of a known type", "読み込める形式の画像ではありません"},
            {"image too large", "画像が大きすぎます"},
            {"image truncated", "画像が途中で切れています"},
            {"does not decode", "画像が壊れています"},
        };
        for (const auto& [words, japanese] : reasons)
            if (fault.text.find(words) != std::string::npos) return japanese;
    }
    return {};
}

// The line the converter's text names ("line 12: ..."), or nothing.
std::string LineOf(const std::string& text) {
    static const std::regex line("line ([0-9]+)");
    std::smatch match;
    return std::regex_search(text, match, line) ? match[1].str() : std::string();
}

// The first grid size the text names ("225x150 points"), as "225 × 150 点".
std::string PointsOf(const std::string& text) {
    static const std::regex size("([0-9]+)x([0-9]+)");
    std::smatch match;
    if (!std::regex_search(text, match, size)) return {};
    return match[1].str() + " × " + match[2].str() + " 点";
}

// The name of a file a tile came from, without its folders, and for a zip's member, the
// member's alone ("a.zip: FG-GML/b.xml" is "b.xml").
std::string MemberName(const std::string& source) {
    const std::size_t member = source.rfind(": ");
    return FileNameAndExtension(member == std::string::npos ? source : source.substr(member + 2));
}

// The tiles the text names: "mesh 52387400", "\"a.xml\" (mesh 52387400)" or "mesh code
// 5238", each as "メッシュ 52387400", after its file ("「a.xml」の") where the text gives it.
std::string TilesOf(const std::string& text) {
    static const std::regex tile("(?:\"([^\"]*)\" \\()?mesh (?:code )?([0-9]+)");
    std::string tiles;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tile);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (!tiles.empty()) tiles += " と";
        if (match[1].matched) tiles += "「" + MemberName(match[1].str()) + "」の";
        tiles += "メッシュ " + match[2].str();
    }
    return tiles;
}

// A tile as the join names it in its details ("5mメッシュ（標高） (mesh 52387400, 4x3)"), as
// "メッシュ 52387400 の 4 × 3 点"; a raster, which a join names by its path, by its file's name.
std::string TileDetail(const std::string& detail) {
    static const std::regex tile("mesh ([0-9]+), ([0-9]+)x([0-9]+)");
    std::smatch match;
    if (!std::regex_search(detail, match, tile)) return FileNameAndExtension(detail);
    return "メッシュ " + match[1].str() + " の " + match[2].str() + " × " + match[3].str() + " 点";
}

// Takes out of words every mark whose piece is missing, with the full-width parentheses around
// it, or else with the blanks beside it ("テクスチャ画像 {1} を" becomes "テクスチャ画像を").
void LeaveOut(std::string& words, const std::string& mark) {
    static const std::string open = "（";
    static const std::string close = "）";
    for (std::size_t at = words.find(mark); at != std::string::npos; at = words.find(mark, at)) {
        const std::size_t groupStart = words.rfind(open, at);
        const std::size_t groupEnd = words.find(close, at);
        if (groupStart != std::string::npos && groupEnd != std::string::npos &&
            words.find(close, groupStart) == groupEnd) {
            words.erase(groupStart, groupEnd + close.size() - groupStart);
            at = groupStart;
            continue;
        }
        std::size_t start = at;
        std::size_t end = at + mark.size();
        if (start > 0 && words[start - 1] == ' ') --start;
        if (end < words.size() && words[end] == ' ') ++end;
        words.erase(start, end - start);
        at = start;
    }
}

// words with each mark replaced by its piece, in one pass over the words alone: a piece (a
// file's name) that holds something like a mark stays as it is.
std::string Expand(const std::string& words,
                   const std::vector<std::pair<std::string, std::string>>& pieces) {
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = words.find('{'); at != std::string::npos; at = words.find('{', at)) {
        const std::size_t end = words.find('}', at);
        if (end == std::string::npos) break;
        const std::string mark = words.substr(at, end + 1 - at);
        for (const auto& [name, piece] : pieces) {
            if (name != mark) continue;
            text.append(words, from, at - from);
            text += piece;
            from = end + 1;
            break;
        }
        at = end + 1;
    }
    text.append(words, from, std::string::npos);
    return text;
}

const char* WordsFor(const Fault& fault) {
    const char* kindWords = nullptr;
    for (const Words& entry : kWords) {
        if (entry.kind != fault.kind) continue;
        if (entry.phrase == nullptr) {
            if (kindWords == nullptr) kindWords = entry.words;
        } else if (fault.text.find(entry.phrase) != std::string::npos) {
            return entry.words;
        }
    }
    if (fault.kind == FaultKind::SameAsInput && fault.details.size() > 1) {
        for (const auto& [role, words] : kSourceWords)
            if (fault.details[1] == role) return words;
    }
    return kindWords ? kindWords : kUnknownKind;
}

}  // namespace

std::string FaultInJapanese(const Fault& fault) {
    // Words a front made in Japanese already (the preview's area field) are shown as they are.
    if (!fault.text.empty() && !HasLatinLetter(fault.text)) return fault.text;
    std::string words = WordsFor(fault);
    const std::string name = fault.path.empty() ? std::string() : FileNameAndExtension(fault.path);
    // A fault that names no file says "ファイルを開けません", without the blank that sets a
    // name apart.
    if (name.empty()) {
        for (std::size_t at = words.find("{file} "); at != std::string::npos;
             at = words.find("{file} ", at))
            words.erase(at + 6, 1);
    }
    std::vector<std::pair<std::string, std::string>> pieces = {
        {"{file}", name.empty() ? "ファイル" : name},
        {"{name}", name},
        {"{why}", Why(fault)},
        {"{line}", LineOf(fault.text)},
        {"{tiles}", TilesOf(fault.text)},
        {"{points}", PointsOf(fault.text)},
    };
    const bool tiles = fault.kind == FaultKind::MixedResolutions;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string detail = k < fault.details.size() ? fault.details[k] : std::string();
        pieces.push_back({"{" + std::to_string(k + 1) + "}", tiles ? TileDetail(detail) : detail});
    }
    for (const auto& [mark, piece] : pieces)
        if (piece.empty()) LeaveOut(words, mark);
    return Expand(words, pieces);
}
