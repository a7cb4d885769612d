#include "ShownSettings.h"

#include "SettingsText.h"

OutputOptions OptionsFromShownSettings(const ShownSettings& shown) {
    OutputOptions options;
    options.intensity = LeadingInt(shown.intensityText);
    options.azimuth = LeadingInt(shown.azimuthText);
    options.altitude = LeadingInt(shown.altitudeText);
    options.outCols = LeadingInt(shown.outColsText);
    options.outRows = LeadingInt(shown.outRowsText);
    options.exaggeration = LeadingDecimal(shown.exaggerationText);
    options.textureName = shown.textureName;
    options.writeTexCoords = shown.writeTexCoords;
    options.hypsometric = shown.hypsometric;
    options.writeNormals = shown.writeNormals;
    options.writeSea = shown.writeSea;
    return options;
}
