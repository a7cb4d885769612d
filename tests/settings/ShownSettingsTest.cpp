#include "ShownSettings.h"

#include <gtest/gtest.h>

#include "SettingsText.h"

namespace {

// Distinct values in every text, so a field read from its neighbour's text shows.
ShownSettings DistinctTexts() {
    ShownSettings shown;
    shown.intensityText = FormatReadout(55);
    shown.azimuthText = FormatReadout(271);
    shown.altitudeText = FormatReadout(8);
    shown.exaggerationText = FormatExaggeration(15);
    shown.outColsText = FormatOutputSize(57);
    shown.outRowsText = FormatOutputSize(12);
    shown.textureName = "地形.jpg";
    return shown;
}

TEST(ShownSettings, EveryTextReachesItsOwnOption) {
    const OutputOptions options = OptionsFromShownSettings(DistinctTexts());
    EXPECT_EQ(options.intensity, 55);
    EXPECT_EQ(options.azimuth, 271);
    EXPECT_EQ(options.altitude, 8);
    EXPECT_EQ(options.exaggeration, 1.5);
    EXPECT_EQ(options.outCols, 57);
    EXPECT_EQ(options.outRows, 12);
    EXPECT_EQ(options.textureName, "地形.jpg");
}

// Each check box on its own, so a state copied into another option shows.
TEST(ShownSettings, EveryCheckBoxReachesItsOwnOption) {
    const struct {
        bool ShownSettings::*shown;
        bool OutputOptions::*option;
    } boxes[] = {
        {&ShownSettings::writeTexCoords, &OutputOptions::writeTexCoords},
        {&ShownSettings::hypsometric, &OutputOptions::hypsometric},
        {&ShownSettings::writeNormals, &OutputOptions::writeNormals},
        {&ShownSettings::writeSea, &OutputOptions::writeSea},
    };
    for (std::size_t k = 0; k < std::size(boxes); ++k) {
        ShownSettings shown = DistinctTexts();
        for (const auto& box : boxes) shown.*box.shown = false;
        shown.*boxes[k].shown = true;
        const OutputOptions options = OptionsFromShownSettings(shown);
        for (std::size_t other = 0; other < std::size(boxes); ++other) {
            EXPECT_EQ(options.*boxes[other].option, other == k) << k << " " << other;
        }
    }
}

// The tenths are read back from the text: the double nearest the decimal shown, not a tenth
// of the slider position multiplied out.
TEST(ShownSettings, HeightFactorIsTheDecimalShown) {
    ShownSettings shown = DistinctTexts();
    for (int step : {0, 1, 3, 7, 10, 29, 99, 100}) {
        shown.exaggerationText = FormatExaggeration(step);
        EXPECT_EQ(OptionsFromShownSettings(shown).exaggeration, step / 10.0) << step;
    }
}

// Texts without a number, as an emptied size edit, give 0.
TEST(ShownSettings, TextsWithoutANumberGiveZero) {
    ShownSettings shown;
    const OutputOptions options = OptionsFromShownSettings(shown);
    EXPECT_EQ(options.intensity, 0);
    EXPECT_EQ(options.outCols, 0);
    EXPECT_EQ(options.outRows, 0);
    EXPECT_EQ(options.exaggeration, 0.0);
}

// The options start where the dialog's controls start.
TEST(ShownSettings, OptionsStartAtTheDialogsInitialSettings) {
    const OutputOptions options;
    EXPECT_EQ(options.intensity, 100);
    EXPECT_EQ(options.azimuth, 180);
    EXPECT_EQ(options.altitude, 30);
    EXPECT_EQ(options.exaggeration, 1.0);
    EXPECT_EQ(FormatExaggeration(kExaggerationStepRange.initial), "1.0");
    EXPECT_FALSE(options.writeTexCoords);
    EXPECT_FALSE(options.hypsometric);
    EXPECT_FALSE(options.writeNormals);
    EXPECT_TRUE(options.writeSea);
}

// What the dialog shows when it opens reads back as the options' starting values.
TEST(ShownSettings, InitialTextsReadBackAsTheStartingOptions) {
    const ShownSettings shown = InitialShownSettings();
    EXPECT_EQ(shown.outColsText, "");
    EXPECT_EQ(shown.outRowsText, "");
    EXPECT_EQ(shown.textureName, "");
    const OutputOptions read = OptionsFromShownSettings(shown);
    const OutputOptions start;
    EXPECT_EQ(read.intensity, start.intensity);
    EXPECT_EQ(read.azimuth, start.azimuth);
    EXPECT_EQ(read.altitude, start.altitude);
    EXPECT_EQ(read.exaggeration, start.exaggeration);
    EXPECT_EQ(read.writeTexCoords, start.writeTexCoords);
    EXPECT_EQ(read.hypsometric, start.hypsometric);
    EXPECT_EQ(read.writeNormals, start.writeNormals);
    EXPECT_EQ(read.writeSea, start.writeSea);
}

}  // namespace
