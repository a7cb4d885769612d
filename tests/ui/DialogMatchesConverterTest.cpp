// The dialog and tarnquil-convert are two fronts over one conversion: for the same settings
// they must write the same file, byte for byte. Each case sets the dialog up through its
// controls and handlers (sliders moved, sizes typed and left, boxes clicked, a texture chosen),
// writes through "出力", then converts the same input with the equivalent command line, both
// in-process and as the built program, and compares the three files. The file is also checked
// against what the dialog showed, so a setting that both fronts lost alike is caught too.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "ConvertCommand.h"
#include "ConverterDialog.h"
#include "ConverterProgram.h"
#include "ImageCodec.h"
#include "MeshGenerator.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "TerrainGrid.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

namespace {

enum class Input { Sample, Coast, Ragged };

// The clicks a case makes after choosing its texture, in this order.
enum Clicks : unsigned {
    kNoClick = 0,
    kClickNormals = 1,      // "法線データ出力"
    kClickTexCoords = 2,    // "テクスチャ座標出力"
    kClickHypsometric = 4,  // "段彩図テクスチャ"
    kClickSea = 8,          // "海のポリゴン出力"
    kClickClear = 16,       // "解除"
};

// The optional parts the written file must hold.
enum Parts : unsigned {
    kNoPart = 0,
    kTexCoords = 1,  // a TextureCoordinate2 node
    kNormals = 2,    // a Normal node
    kAllFaces = 4,   // both triangles of every cell, sea included
};

struct Sliders {
    int intensity, azimuth, altitude, heightStep;
    const char* exaggerationShown;  // the height-factor read-out
};

// Texts typed into the size edits (nullptr: keep the proposed size) and what each shows once
// it has lost the focus.
struct Sizes {
    const char* colsTyped;
    const char* rowsTyped;
    int cols, rows;
};

// The light lines of the file; an empty intensity means no light at all.
struct Light {
    const char* intensity;
    const char* direction;
};

// One set of settings as the user makes them in the dialog, the equivalent command line
// (besides -o and the input) and what the written file must then hold.
struct Case {
    const char* name;
    Input input;
    Sliders sliders;
    Sizes sizes;
    const char* texturePath;  // chosen through "指定"; nullptr: none
    unsigned clicks;
    std::vector<std::string> arguments;
    Light light;
    const char* textureFile;  // the Texture2 file name; nullptr: no Texture2 node
    unsigned parts;
};

// clang-format off
const Case kCases[] = {
    {"UntouchedDialogOnTheSample", Input::Sample,
     {100, 180, 30, 10, "1.0"}, {nullptr, nullptr, 80, 80}, nullptr, kNoClick,
     {},
     {"1.000", "-0.000 -0.500 -0.866"}, nullptr, kAllFaces},
    {"TenthsOfHeightNoLightLettersInAnEdit", Input::Coast,
     {0, 0, 45, 3, "0.3"}, {"abc", " 999", 10, 200}, nullptr,
     kClickNormals | kClickTexCoords | kClickSea,
     {"--intensity", "0", "--azimuth", "0", "--altitude", "45", "--exaggeration", "0.3",
      "--size", "10x999", "--normals", "--no-sea"},
     {"", ""}, nullptr, kNormals},
    {"TextureWithHeightColoursOnARaggedGrid", Input::Ragged,
     {55, 90, 0, 15, "1.5"}, {"500", "-3", 57, 10}, "/some/folder/relief.gif",
     kClickNormals | kClickHypsometric,
     {"--intensity", "55", "--azimuth", "90", "--altitude", "0", "--exaggeration", "1.5",
      "--size", "500x-3", "--texture", "relief.gif", "--texcoords", "--hypsometric", "--normals"},
     {"0.550", "-1.000 -0.000 0.000"}, "relief.gif", kTexCoords | kNormals | kAllFaces},
    {"ShortTextureNameSteepLightTenfold", Input::Coast,
     {7, 180, 90, 100, "10.0"}, {"37", "12x", 37, 12}, "/t/x.gi", kNoClick,
     {"--intensity", "7", "--altitude", "90", "--exaggeration", "10", "--size", "37x12",
      "--texture", "x.gi", "--texcoords"},
     {"0.070", "-0.000 -1.000 -0.000"}, nullptr, kTexCoords | kAllFaces},
    {"ClearedTextureKeepsNoCoordinatesFlatModel", Input::Sample,
     {100, 359, 1, 0, "0.0"}, {" 64", "65", 64, 65}, "/t/relief.gif",
     kClickHypsometric | kClickSea | kClickClear,
     {"--azimuth", "359", "--altitude", "1", "--exaggeration", "0.0", "--size", "64x65",
      "--hypsometric", "--no-sea"},
     {"1.000", "0.017 -0.017 1.000"}, nullptr, kNoPart},
    // Names are measured in code page 932 bytes: "地形.jpg" is 8 and written as chosen; "地.g"
    // is 4 (5 in UTF-8) and refers to no texture, though its coordinates are written.
    {"JapaneseTextureName", Input::Ragged,
     {100, 45, 60, 20, "2.0"}, {nullptr, "0", 57, 10}, "/写真/地形.jpg",
     kClickHypsometric | kClickSea,
     {"--azimuth", "45", "--altitude", "60", "--exaggeration", "2", "--size", "57x0",
      "--texture", "地形.jpg", "--texcoords", "--hypsometric", "--no-sea"},
     {"1.000", "-0.354 -0.866 0.354"}, "地形.jpg", kTexCoords},
    // A texture chosen from a drive's folder is written without drive and folder by both.
    {"TextureFromADriveFolder", Input::Coast,
     {100, 180, 30, 10, "1.0"}, {nullptr, nullptr, 80, 80}, "C:\\maps\\relief.gif", kNoClick,
     {"--texture", "C:\\maps\\relief.gif", "--texcoords"},
     {"1.000", "-0.000 -0.500 -0.866"}, "relief.gif", kTexCoords | kAllFaces},
    {"TwoCharacterJapaneseTextureName", Input::Coast,
     {100, 180, 30, 10, "1.0"}, {nullptr, nullptr, 80, 80}, "/t/地.g", kNoClick,
     {"--texture", "地.g", "--texcoords"},
     {"1.000", "-0.000 -0.500 -0.866"}, nullptr, kTexCoords | kAllFaces},
};
// clang-format on

// Failures name the case rather than dump its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Where a and b first differ, with a little of each around it, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return "";
    const std::size_t from = at < 40 ? 0 : at - 40;
    std::ostringstream out;
    out << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << at
        << ":\n[" << a.substr(from, 80) << "]\n[" << b.substr(from, 80) << "]";
    return out.str();
}

// The lines of the list that follows the line opening, up to its closing "\t]\n".
std::vector<std::string> ListLines(const std::string& content, const std::string& opening) {
    std::vector<std::string> lines;
    std::size_t at = content.find(opening);
    if (at == std::string::npos) return lines;
    at += opening.size();
    while (at < content.size()) {
        const std::size_t end = content.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = content.substr(at, end - at);
        if (line == "\t]") break;
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// The second number (the height) of a point element "\t\t%9f %9f %9f," or nullopt.
std::optional<double> PointHeight(const std::string& line) {
    std::istringstream fields(line);
    std::string x, y;
    if (!(fields >> x >> y)) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(y.data(), y.data() + y.size(), value);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

void MoveSlider(wxDialog* dialog, int id, int position) {
    auto* slider = static_cast<wxSlider*>(dialog->FindWindow(id));
    ASSERT_NE(slider, nullptr) << id;
    slider->SetValue(position);
    // As a drag does: tracking while the thumb moves, then the release and the final change.
    for (wxEventType type :
         {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        wxScrollEvent event(type, id, position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->ProcessWindowEvent(event);
    }
}

// A light read-out: the value right-aligned in three places.
std::string ThreePlaces(int value) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
}

// Types text into a size edit and takes the focus away from it, as clicking elsewhere does.
void TypeSize(wxDialog* dialog, int id, const std::string& text) {
    auto* edit = static_cast<wxTextCtrl*>(dialog->FindWindow(id));
    edit->SetFocus();
    Pump(2);
    ASSERT_EQ(wxWindow::FindFocus(), edit) << "the size edit did not take the focus";
    edit->ChangeValue(wxString::FromUTF8(text));
    dialog->FindWindow(IDC_INPUT)->SetFocus();
    Pump(2);
}

// The arguments as one line, for a failure's message.
std::string Joined(const std::vector<std::string>& arguments) {
    std::string line = TARNQUIL_CONVERT_PROGRAM;
    for (const std::string& argument : arguments) line += " " + argument;
    return line;
}

class DialogMatchesConverter : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        MeshOptions coast;
        coast.coast = true;
        coast.seed = 7;
        coastPath = folder->File("coast.mem");
        ASSERT_TRUE(WriteMeshFile(coastPath, coast));
        // Sizes that the output sizes do not divide, and rows flagged absent.
        MeshOptions ragged;
        ragged.cols = 57;
        ragged.rows = 43;
        ragged.coast = true;
        ragged.seed = 3;
        ragged.omittedRows = {0, 20, 42};
        raggedPath = folder->File("ragged.2.mem");
        ASSERT_TRUE(WriteMeshFile(raggedPath, ragged));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void TearDown() override {
        if (dialog) dialog->Destroy();
        Pump(2);
    }

    static std::string InputPath(Input input) {
        switch (input) {
            case Input::Sample:
                return TARNQUIL_SAMPLE_MESH;
            case Input::Coast:
                return coastPath;
            case Input::Ragged:
                return raggedPath;
        }
        return "";
    }

    static TempFolder* folder;
    static std::string coastPath;
    static std::string raggedPath;
    ConverterDialog* dialog = nullptr;
    ScriptedChooser chooser;
};

TempFolder* DialogMatchesConverter::folder = nullptr;
std::string DialogMatchesConverter::coastPath;
std::string DialogMatchesConverter::raggedPath;

TEST_P(DialogMatchesConverter, WritesTheSameBytes) {
    const Case& c = GetParam();
    const std::string input = InputPath(c.input);
    const std::string dialogFile = folder->File(std::string(c.name) + "-dialog.wrl");
    const std::string commandFile = folder->File(std::string(c.name) + "-command.wrl");
    const std::string programFile = folder->File(std::string(c.name) + "-program.wrl");
    const std::string referenceFile = folder->File(std::string(c.name) + "-reference.wrl");

    dialog = new ConverterDialog;
    ASSERT_TRUE(dialog->IsBuilt());
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);

    chooser.Answer(input);
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable) << input;
    const int gridCols = dialog->Grid().cols;
    const int gridRows = dialog->Grid().rows;

    ASSERT_NO_FATAL_FAILURE(MoveSlider(dialog, IDC_LIGHT_INTENSITY, c.sliders.intensity));
    ASSERT_NO_FATAL_FAILURE(MoveSlider(dialog, IDC_LIGHT_AZIMUTH, c.sliders.azimuth));
    ASSERT_NO_FATAL_FAILURE(MoveSlider(dialog, IDC_LIGHT_ALTITUDE, c.sliders.altitude));
    ASSERT_NO_FATAL_FAILURE(MoveSlider(dialog, IDC_EXAGGERATION, c.sliders.heightStep));
    EXPECT_EQ(Text(dialog, IDC_INTENSITY_VALUE), ThreePlaces(c.sliders.intensity));
    EXPECT_EQ(Text(dialog, IDC_AZIMUTH_VALUE), ThreePlaces(c.sliders.azimuth));
    EXPECT_EQ(Text(dialog, IDC_ALTITUDE_VALUE), ThreePlaces(c.sliders.altitude));
    EXPECT_EQ(Text(dialog, IDC_EXAGGERATION_VALUE), c.sliders.exaggerationShown);

    if (c.sizes.colsTyped) {
        ASSERT_NO_FATAL_FAILURE(TypeSize(dialog, IDC_OUT_COLS, c.sizes.colsTyped));
    }
    if (c.sizes.rowsTyped) {
        ASSERT_NO_FATAL_FAILURE(TypeSize(dialog, IDC_OUT_ROWS, c.sizes.rowsTyped));
    }
    EXPECT_EQ(Text(dialog, IDC_OUT_COLS), " " + std::to_string(c.sizes.cols));
    EXPECT_EQ(Text(dialog, IDC_OUT_ROWS), " " + std::to_string(c.sizes.rows));

    if (c.texturePath) {
        chooser.Answer(std::string(c.texturePath));
        Click(dialog, IDC_TEXTURE_SET);
    }
    if (c.clicks & kClickNormals) Click(dialog, IDC_WRITE_NORMALS);
    if (c.clicks & kClickTexCoords) Click(dialog, IDC_WRITE_TEXCOORDS);
    if (c.clicks & kClickHypsometric) Click(dialog, IDC_HYPSOMETRIC);
    if (c.clicks & kClickSea) Click(dialog, IDC_WRITE_SEA);
    if (c.clicks & kClickClear) Click(dialog, IDC_TEXTURE_CLEAR);

    chooser.Answer(dialogFile);
    Click(dialog, IDC_OUTPUT);
    const std::string written = ReadWholeFile(dialogFile);
    ASSERT_FALSE(written.empty()) << "the dialog wrote no file";

    // The same conversion from the command line, in this process and as its own program.
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", commandFile, input});
    std::ostringstream out, err;
    EXPECT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
    std::vector<std::string> programArguments = c.arguments;
    programArguments.insert(programArguments.end(), {"-o", programFile, input});
    EXPECT_EQ(RunConverterProgram(programArguments), 0) << Joined(programArguments);

    const std::string fromCommand = ReadWholeFile(commandFile);
    const std::string fromProgram = ReadWholeFile(programFile);
    EXPECT_TRUE(written == fromCommand) << FirstDifference(written, fromCommand);
    EXPECT_TRUE(written == fromProgram) << FirstDifference(written, fromProgram);

    // What was written is what the dialog showed.
    if (*c.light.intensity == '\0') {
        EXPECT_EQ(written.rfind("#VRML V1.0 ascii\n\nSeparator {\n", 0), 0u);
    } else {
        EXPECT_EQ(written.rfind("#VRML V1.0 ascii\n\nDirectionalLight {\n", 0), 0u);
        EXPECT_NE(written.find(std::string("\tintensity ") + c.light.intensity + "\n"),
                  std::string::npos);
        EXPECT_NE(written.find(std::string("\tdirection ") + c.light.direction + "\n"),
                  std::string::npos);
    }
    if (c.textureFile) {
        EXPECT_NE(written.find(std::string("\t\tfilename \"") + c.textureFile + "\"\n"),
                  std::string::npos);
    } else {
        EXPECT_EQ(written.find("Texture2 {"), std::string::npos);
    }
    EXPECT_EQ(written.find("\tTextureCoordinate2 {\n") != std::string::npos,
              (c.parts & kTexCoords) != 0);
    EXPECT_EQ(written.find("\tNormal {\n") != std::string::npos, (c.parts & kNormals) != 0);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(written.substr(written.size() - 8), "\t]\n\t}\n}\n");

    const std::vector<std::string> points = ListLines(written, "\tpoint [\n");
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.sizes.cols) * c.sizes.rows);
    const std::size_t cells = static_cast<std::size_t>(c.sizes.cols - 1) * (c.sizes.rows - 1);
    const std::vector<std::string> faces = ListLines(written, "\tcoordIndex [\n");
    if (c.parts & kAllFaces) {
        EXPECT_EQ(faces.size(), 2 * cells);
    } else {
        // The coast's open sea drops out, the land stays.
        EXPECT_LT(faces.size(), 2 * cells);
        EXPECT_GT(faces.size(), cells / 4);
    }

    // Heights are the unexaggerated ones times the factor shown (0.3 is three tenths, 1.5 one
    // and a half), point for point.
    const std::vector<std::string> reference = {
        "--size", std::to_string(c.sizes.cols) + "x" + std::to_string(c.sizes.rows), "-o",
        referenceFile, input};
    ASSERT_EQ(RunConverterProgram(reference), 0) << Joined(reference);
    const std::vector<std::string> plain = ListLines(ReadWholeFile(referenceFile), "\tpoint [\n");
    ASSERT_EQ(plain.size(), points.size());
    const std::string shownFactor = c.sliders.exaggerationShown;
    double factor = 0;
    std::from_chars(shownFactor.data(), shownFactor.data() + shownFactor.size(), factor);
    double highest = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::optional<double> height = PointHeight(points[k]);
        const std::optional<double> plainHeight = PointHeight(plain[k]);
        ASSERT_TRUE(height && plainHeight) << points[k] << " / " << plain[k];
        // Both are printed to six decimals: half a unit of the last place each, the plain
        // one's error grown by the factor.
        ASSERT_NEAR(*height, *plainHeight * factor, 0.5e-6 * (1 + factor) + 1e-12) << "point " << k;
        highest = std::max(highest, *plainHeight);
    }
    EXPECT_GT(highest, 0.1) << "the fixture has no relief to exaggerate";
    EXPECT_GE(gridCols, c.sizes.cols);
    EXPECT_GE(gridRows, c.sizes.rows);
}

INSTANTIATE_TEST_SUITE_P(Settings, DialogMatchesConverter, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

// The formats the save chooser offers. A name's format extension decides the format, whatever
// the filter; a name without one takes the filter's format and extension (appended); under
// "すべてのファイル" it is VRML. The GeoTIFF, the grid itself, is the same whatever the light,
// texture and sea rule.
struct FormatCase {
    const char* name;
    const char* chosenName;  // as typed into the save chooser
    int filter;              // the filter selected there
    const char* savedName;   // the file the dialog writes
    bool texture;            // "指定" relief.png (embedded from there), normals, no sea
    std::vector<std::string> arguments;
    const char* start;  // the file's first bytes
};

// clang-format off
const FormatCase kFormatCases[] = {
    {"GlbByExtensionUnderEveryFile", "model.glb", kEveryFileFilter, "model.glb", true,
     {"--texture", "relief.png", "--texcoords", "--normals", "--no-sea"}, "glTF"},
    {"GlbByFilter", "model", 1, "model.glb", false, {"--format", "glb"}, "glTF"},
    {"StlByExtensionInCapitals", "model.STL", kEveryFileFilter, "model.STL", false, {}, "tarnquil "},
    {"StlByFilterWithTextureChosen", "model", 2, "model.stl", true,
     {"--format", "stl", "--texture", "relief.png", "--texcoords", "--normals", "--no-sea"},
     "tarnquil "},
    {"AVrmlNameUnderTheStlFilterIsVrml", "model.wrl", 2, "model.wrl", false, {},
     "#VRML V1.0 ascii\n"},
    {"AGlbNameUnderTheVrmlFilterIsGlb", "model.glb", 0, "model.glb", false, {}, "glTF"},
    {"VrmlFilterAppendsItsExtension", "model.txt", 0, "model.txt.wrl", false, {},
     "#VRML V1.0 ascii\n"},
    {"VrmlUnderEveryFile", "model.txt", kEveryFileFilter, "model.txt", true,
     {"--format", "wrl", "--texture", "relief.png", "--texcoords", "--normals", "--no-sea"},
     "#VRML V1.0 ascii\n"},
    {"TifByFilter", "model", 3, "model.tif", false, {"--format", "tif"}, "II*"},
    {"TifByExtensionUnderEveryFile", "model.tiff", kEveryFileFilter, "model.tiff", true, {}, "II*"},
    {"ThreeMfByFilter", "model", 4, "model.3mf", false, {"--format", "3mf"}, "PK\x03\x04"},
    {"ThreeMfByExtensionInCapitalsShaped", "model.3MF", kEveryFileFilter, "model.3MF", true,
     {"--texture", "relief.png", "--texcoords", "--normals", "--no-sea"}, "PK\x03\x04"},
    {"AThreeMfNameUnderThePageFilterIsThreeMf", "model.3mf", 5, "model.3mf", false, {},
     "PK\x03\x04"},
    {"PageByFilterWithTextureChosen", "model", 5, "model.html", true,
     {"--format", "html", "--texture", "relief.png", "--texcoords", "--normals", "--no-sea"},
     "<!doctype html>"},
    {"PageByHtmUnderEveryFile", "model.htm", kEveryFileFilter, "model.htm", false, {},
     "<!doctype html>"},
    {"AGlbNameUnderTheThreeMfFilterIsGlb", "model.glb", 4, "model.glb", false, {}, "glTF"},
};
// clang-format on

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogFormatsMatchConverter : public testing::TestWithParam<FormatCase> {
  protected:
    void TearDown() override {
        if (dialog) dialog->Destroy();
        Pump(2);
    }
    TempFolder folder;
    ConverterDialog* dialog = nullptr;
    ScriptedChooser chooser;
};

TEST_P(DialogFormatsMatchConverter, WritesTheSameBytes) {
    const FormatCase& c = GetParam();
    // A texture beside the outputs, which the glTF embeds from there.
    const std::string texture = folder.File("relief.png");
    {
        // A 1 x 1 PNG: signature, IHDR, IDAT, IEND.
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
            0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92,
            0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        std::ofstream(texture, std::ios::binary)
            .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    const std::string dialogFile = folder.File(c.savedName);
    const std::string commandFile = folder.File(std::string("command-") + c.savedName);
    const std::string programFile = folder.File(std::string("program-") + c.savedName);

    dialog = new ConverterDialog;
    ASSERT_TRUE(dialog->IsBuilt());
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);
    chooser.Answer(std::string(TARNQUIL_SAMPLE_MESH));
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    if (c.texture) {
        chooser.Answer(texture);
        Click(dialog, IDC_TEXTURE_SET);
        Click(dialog, IDC_WRITE_NORMALS);
        Click(dialog, IDC_WRITE_SEA);
    }
    chooser.Answer(folder.File(c.chosenName), c.filter);
    Click(dialog, IDC_OUTPUT);
    const std::string written = ReadWholeFile(dialogFile);
    ASSERT_FALSE(written.empty()) << "the dialog wrote no file";
    EXPECT_EQ(written.rfind(c.start, 0), 0u) << written.substr(0, 16);
    ASSERT_EQ(chooser.requests.back().filters.size(), 7u);
    if (std::string(c.savedName) != c.chosenName) {
        EXPECT_FALSE(std::filesystem::exists(folder.File(c.chosenName)));
    }

    // The same from the command line: in this process and as its own program. The names
    // differ only by a prefix, so the extension asks for the same format.
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", commandFile, TARNQUIL_SAMPLE_MESH});
    std::ostringstream out, err;
    EXPECT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
    EXPECT_EQ(err.str().find("could not be read"), std::string::npos) << err.str();
    std::vector<std::string> programArguments = c.arguments;
    programArguments.insert(programArguments.end(), {"-o", programFile, TARNQUIL_SAMPLE_MESH});
    EXPECT_EQ(RunConverterProgram(programArguments), 0) << Joined(programArguments);
    const std::string fromCommand = ReadWholeFile(commandFile);
    const std::string fromProgram = ReadWholeFile(programFile);
    EXPECT_TRUE(written == fromCommand) << FirstDifference(written, fromCommand);
    EXPECT_TRUE(written == fromProgram) << FirstDifference(written, fromProgram);
    if (c.texture && std::string(c.start) == "glTF") {
        EXPECT_NE(written.find("\"mimeType\":\"image/png\""), std::string::npos);
    }
    if (c.texture && std::string(c.start) == "<!doctype html>") {
        // The page's glb embeds the image too: without it the converter writes another page.
        const std::string plainFile = folder.File(std::string("plain-") + c.savedName);
        ASSERT_EQ(RunConverterProgram({"--format", "html", "--normals", "--no-sea", "-o", plainFile,
                                       TARNQUIL_SAMPLE_MESH}),
                  0);
        const std::string plain = ReadWholeFile(plainFile);
        ASSERT_FALSE(plain.empty());
        EXPECT_FALSE(written == plain) << "the page left the texture out";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DialogFormatsMatchConverter, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& param) {
                             return param.param.name;
                         });

// The glb's colours chosen in the preview, written through "出力": the glb the converter writes
// for the same choice, byte for byte.
struct ColourCase {
    const char* name;
    bool texture;  // "指定" relief.png first
    enum class Choice { Plain, Ramp, RampFile, Texture } choice;
    std::vector<std::string> arguments;
};

// clang-format off
const ColourCase kColourCases[] = {
    {"PlainIsTheConvertersDefault", false, ColourCase::Choice::Plain, {}},
    {"PlainWithATextureSetLeavesItOut", true, ColourCase::Choice::Plain, {}},
    {"RampIsColors", false, ColourCase::Choice::Ramp, {"--colors"}},
    {"RampOverATextureIsColors", true, ColourCase::Choice::Ramp,
     {"--colors", "--texture", "relief.png", "--texcoords"}},
    {"RampFileIsColorsWithIt", false, ColourCase::Choice::RampFile, {"--colors=RAMP"}},
    {"TextureIsTexture", true, ColourCase::Choice::Texture, {"--texture", "relief.png", "--texcoords"}},
};
// clang-format on

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogColoursMatchConverter : public testing::TestWithParam<ColourCase> {
  protected:
    void TearDown() override {
        if (dialog) dialog->Destroy();
        Pump(2);
    }
    TempFolder folder;
    ConverterDialog* dialog = nullptr;
    ScriptedChooser chooser;
};

TEST_P(DialogColoursMatchConverter, WritesTheSameGlb) {
    const ColourCase& c = GetParam();
    const std::string texture = folder.File("relief.png");
    {
        std::vector<unsigned char> pixels(4 * 4 * 3, 90);
        std::string png;
        ASSERT_TRUE(EncodePng(pixels.data(), 4, 4, 3, png));
        std::ofstream(texture, std::ios::binary) << png;
    }
    // A ramp of its own: red land, blue sea.
    const std::string ramp = folder.File("red.txt");
    std::ofstream(ramp) << "nv 0 0 250\n0% 250 40 40\n100% 120 0 0\n";

    dialog = new ConverterDialog;
    ASSERT_TRUE(dialog->IsBuilt());
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);
    chooser.Answer(std::string(TARNQUIL_SAMPLE_MESH));
    Click(dialog, IDC_INPUT);
    ASSERT_TRUE(dialog->Grid().usable);
    ASSERT_NE(dialog->Preview(), nullptr);
    if (c.texture) {
        chooser.Answer(texture);
        Click(dialog, IDC_TEXTURE_SET);
    }
    PreviewWindow* preview = dialog->Preview();
    wxRadioButton* button = preview->PlainColoursButton();
    if (c.choice == ColourCase::Choice::RampFile) {
        chooser.Answer(ramp);
        ClickWithPointer(preview->RampFileButton());
        EXPECT_EQ(chooser.requests.back().title, "段彩ファイル選択");
        EXPECT_EQ(preview->RampName(), "red.txt");
        button = preview->RampColoursButton();
    } else if (c.choice == ColourCase::Choice::Ramp) {
        button = preview->RampColoursButton();
    } else if (c.choice == ColourCase::Choice::Texture) {
        button = preview->TextureColoursButton();
    }
    ClickWithPointer(button);
    ASSERT_TRUE(button->GetValue());

    const std::string dialogFile = folder.File("dialog.glb");
    chooser.Answer(dialogFile, 1);
    Click(dialog, IDC_OUTPUT);
    const std::string written = ReadWholeFile(dialogFile);
    ASSERT_EQ(written.rfind("glTF", 0), 0u) << "the dialog wrote no glb";

    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "--colors=RAMP" ? "--colors=" + ramp : argument);
    const std::string programFile = folder.File("program.glb");
    arguments.insert(arguments.end(), {"-o", programFile, TARNQUIL_SAMPLE_MESH});
    ASSERT_EQ(RunConverterProgram(arguments), 0) << Joined(arguments);
    const std::string fromProgram = ReadWholeFile(programFile);
    EXPECT_TRUE(written == fromProgram) << FirstDifference(written, fromProgram);
    // What each choice holds, so that equal files of the wrong choice fail too.
    const bool image = written.find("\"image/png\"") != std::string::npos;
    EXPECT_EQ(image, c.choice != ColourCase::Choice::Plain);
    const bool clamped = written.find("33071") != std::string::npos;  // CLAMP_TO_EDGE: the ramp
    EXPECT_EQ(clamped,
              c.choice == ColourCase::Choice::Ramp || c.choice == ColourCase::Choice::RampFile);
}

INSTANTIATE_TEST_SUITE_P(Colours, DialogColoursMatchConverter, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase>& param) {
                             return param.param.name;
                         });

}  // namespace
