#pragma once

#include <string>

#include "OutputOptions.h"

// The settings as the dialog shows them: the read-outs and the size edits as their texts, the
// texture name as shown and the check boxes' states. tarnquil-convert makes the same texts
// from its options (SettingsText.h), so both fronts hand the writer the same options.
struct ShownSettings {
    std::string intensityText;  // the light read-outs, "%3d"
    std::string azimuthText;
    std::string altitudeText;
    std::string exaggerationText;  // the height-factor read-out, "%2.1f"
    std::string outColsText;       // the size edits, as normalised when they lost the focus
    std::string outRowsText;
    std::string textureName;  // file name and extension (UTF-8), no folder
    bool writeTexCoords = kInitialWriteTexCoords;
    bool hypsometric = kInitialHypsometric;
    bool writeNormals = kInitialWriteNormals;
    bool writeSea = kInitialWriteSea;
};

// What the dialog shows when it opens: the read-outs at the sliders' starting positions, the
// size edits empty, no texture name, the check boxes in their starting states.
ShownSettings InitialShownSettings();

// The options the writer is given for what is shown: each number is read back from its text
// (LeadingInt, LeadingDecimal; a text without a number gives 0), the texture name and the
// states go over as they are. Never fails.
OutputOptions OptionsFromShownSettings(const ShownSettings& shown);
