#include "FaultWords.h"

#include <cerrno>
#include <cstddef>
#include <utility>

#include "PathParts.h"
#include "SystemReason.h"

namespace {

// The words for each kind. "{file}" stands for the name of the file at fault (without its
// folder), "{1}" and "{2}" for the fault's details, "{why}" for the system's reason, "{text}"
// for the converter's own words where no Japanese can say more.
struct KindWords {
    FaultKind kind;
    const char* words;
};

const KindWords kWords[] = {
    {FaultKind::CannotOpen, "{file} を開けません（{why}）"},
    {FaultKind::CannotRead, "{file} を読み込めません（{why}）"},
    {FaultKind::NotAnInput,
     "{file} は数値地図のメッシュファイルでも基盤地図情報のDEMでもありません"},
    {FaultKind::NotWellFormed, "{file} はXMLとして正しくありません（{1} 行目）"},
    {FaultKind::OtherPackage,
     "{file} は数値標高モデル（DEM）ではなく、基本項目など別の基盤地図情報です"},
    {FaultKind::NoDem, "{file} には数値標高モデル（DEM）がありません"},
    {FaultKind::MixedResolutions, "解像度が整数倍の関係にないタイルは結合できません: {1} と {2}"},
    {FaultKind::TooLarge, "{file} は大きすぎて扱えません（{text}）"},
    {FaultKind::NotEnoughMemory, "メモリが足りません"},
    {FaultKind::BadContent, "{file} の内容を読み取れません（{text}）"},
    {FaultKind::CannotWrite, "{file} を保存できませんでした（{why}）"},
    {FaultKind::NoExtent, "東西または南北の広がりがないため、モデルを作れません"},
    {FaultKind::NoLand, "海とデータのない点を除くと何も残らないため、STLの立体を作れません"},
    {FaultKind::BadTiles, "STLの立体をタイルに分けられません（{text}）"},
    {FaultKind::TextureUnreadable, "テクスチャ画像 {1} を読み込めません（{why}）"},
    {FaultKind::SameAsInput, "{file} は入力ファイルです。入力ファイルには保存できません"},
    {FaultKind::BadRamp, "段彩ファイル {file} の {1} 行目が読めません"},
};

// The words for an output that would replace a file the model is made from other than an
// input, by what the file is (the fault's second detail).
const std::pair<const char*, const char*> kSourceWords[] = {
    {"texture", "{file} はテクスチャ画像です。テクスチャ画像には保存できません"},
    {"colour ramp", "{file} は段彩の色の指定ファイルです。色の指定ファイルには保存できません"},
};

// The system's reason in Japanese for the common ones, else in the system's own words.
std::string Why(const Fault& fault) {
    const std::error_condition error = PortableCondition(fault.system);
    if (error == std::errc::no_such_file_or_directory) return "ファイルがありません";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "アクセスが許可されていません";
    if (error == std::errc::no_space_on_device) return "ディスクの空きが足りません";
    if (error == std::errc::not_enough_memory) return "メモリが足りません";
    if (error == std::errc::is_a_directory) return "フォルダです";
    if (error == std::errc::read_only_file_system) return "書き込みできない場所です";
    if (error == std::errc::filename_too_long) return "名前が長すぎます";
    if (fault.system) return SystemReason(fault.system);
    if (fault.kind == FaultKind::TextureUnreadable) {
        // The image reader's own reasons, which carry no system code.
        const std::pair<const char*, const char*> reasons[] = {
            {"not a regular file", "ファイルではありません"},
            {"larger than", "ファイルが大きすぎます"},
            {"not an image of a known type", "PNG・JPEG・GIF・BMP のどの画像でもありません"},
            {"image too large", "画像が大きすぎます"},
            {"image truncated", "画像が途中で切れています"},
            {"does not decode", "画像が壊れています"},
        };
        for (const auto& [words, japanese] : reasons)
            if (fault.text.find(words) != std::string::npos) return japanese;
    }
    return fault.text;
}

void Replace(std::string& text, const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

}  // namespace

std::string FaultInJapanese(const Fault& fault) {
    std::string text = fault.text;
    for (const KindWords& entry : kWords) {
        if (entry.kind == fault.kind) {
            text = entry.words;
            break;
        }
    }
    if (fault.kind == FaultKind::SameAsInput && fault.details.size() > 1) {
        for (const auto& [role, words] : kSourceWords)
            if (fault.details[1] == role) text = words;
    }
    // A ramp file without a single colour line names no line.
    if (fault.kind == FaultKind::BadRamp && !fault.details.empty() && fault.details[0] == "0")
        text = "段彩ファイル {file} には色の行がありません";
    Replace(text, "{file}", fault.path.empty() ? "ファイル" : FileNameAndExtension(fault.path));
    Replace(text, "{why}", Why(fault));
    Replace(text, "{text}", fault.text);
    for (std::size_t k = 0; k < 2; ++k) {
        Replace(text, "{" + std::to_string(k + 1) + "}",
                k < fault.details.size() ? fault.details[k] : std::string());
    }
    return text;
}
