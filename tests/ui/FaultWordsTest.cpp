// The dialog's words for the core's faults where the kind alone does not decide them.
#include "FaultWords.h"

#include <gtest/gtest.h>

namespace {

// An output over a file the model is made from says which file it is, by its name without
// the folder: an input, the texture, the colour ramp.
TEST(FaultWords, AnOutputOverASourceSaysWhatTheFileIs) {
    const struct {
        std::vector<std::string> details;
        const char* words;
    } cases[] = {
        {{"/maps/写真.png"}, "写真.png は入力ファイルです。入力ファイルには保存できません"},
        {{"/maps/写真.png", "texture"},
         "写真.png はテクスチャ画像です。テクスチャ画像には保存できません"},
        {{"/maps/写真.png", "colour ramp"},
         "写真.png は段彩の色の指定ファイルです。色の指定ファイルには保存できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const Fault fault =
            MakeFault(FaultKind::SameAsInput, "cannot write: ...", "/maps/写真.png", c.details);
        EXPECT_EQ(FaultInJapanese(fault), c.words);
    }
    // A solid and a glb without extent alike.
    EXPECT_EQ(FaultInJapanese(MakeFault(FaultKind::NoExtent, "cannot write: ...")),
              "東西または南北の広がりがないため、モデルを作れません");
}

}  // namespace
