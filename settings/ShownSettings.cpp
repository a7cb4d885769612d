/*
 * Bridges the dialog's texts and the writers' options: one function formats the starting values,
 * the other reads the texts back as numbers.
 */
#include "ShownSettings.h"

#include "SettingsText.h"

ShownSettings InitialShownSettings() {
    ShownSettings shown;
    shown.intensityText = FormatReadout(kIntensityRange.initial);
    shown.azimuthText = FormatReadout(kAzimuthRange.initial);
    shown.altitudeText = FormatReadout(kAltitudeRange.initial);
    shown.exaggerationText = FormatExaggeration(kExaggerationStepRange.initial);
    return shown;
}

// No range is checked here; the texts are expected to be normalised already. maxErrorMetres,
// maxTriangles and heightColours are not set from shown, so they keep their OutputOptions
// defaults.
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
