// The two templates against their layout: every control with its number, kind, text, style
// and rectangle, converted from dialog units with the dialog's own font.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fontenum.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "DialogTemplates.h"
#include "Resource.h"
#include "UiTestSupport.h"

namespace {

enum class Kind { Button, DefaultButton, Edit, Slider, Static, Group, Check, Icon };

struct ControlRow {
    Kind kind;
    int id;            // -1: no number of its own
    const char* text;  // what the control shows once the dialog is initialised
    int x, y, width, height;
};

// Template order is creation and tab order. Texts are those after initialisation: the data
// exchange empties the file names, and the read-outs show their sliders.
const ControlRow kConvertRows[] = {
    {Kind::Button, 1001, "入力", 10, 10, 30, 14},
    {Kind::Button, 1007, "出力", 50, 10, 30, 14},
    {Kind::DefaultButton, 1000, "終了", 169, 105, 22, 14},
    {Kind::Button, 1004, "指定", 10, 55, 35, 14},
    {Kind::Button, 1008, "解除", 50, 55, 35, 14},
    {Kind::Edit, 1002, "", 10, 102, 30, 12},
    {Kind::Edit, 1003, "", 51, 102, 30, 12},
    {Kind::Slider, 1011, nullptr, 117, 11, 47, 10},
    {Kind::Slider, 1012, nullptr, 117, 23, 47, 9},
    {Kind::Slider, 1013, nullptr, 117, 34, 47, 9},
    {Kind::Static, 1005, "", 8, 29, 81, 8},
    {Kind::Static, 1006, "", 14, 73, 70, 10},
    {Kind::Static, 1016, "100", 167, 11, 17, 8},
    {Kind::Static, 1017, "180", 167, 23, 17, 8},
    {Kind::Static, 1018, " 30", 167, 34, 16, 8},
    {Kind::Group, -1, "ファイル", 5, 0, 85, 40},
    {Kind::Group, -1, "テクスチャ", 5, 45, 85, 40},
    {Kind::Group, -1, "出力サイズ", 5, 90, 85, 31},
    {Kind::Group, -1, "光源", 93, 0, 95, 46},
    {Kind::Check, 1020, "法線データ出力", 95, 97, 67, 10},
    {Kind::Static, -1, "強度", 97, 11, 20, 8},
    {Kind::Static, -1, "方位", 97, 23, 20, 8},
    {Kind::Static, -1, "高度", 97, 34, 20, 8},
    {Kind::Static, -1, "Ｘ", 43, 105, 8, 8},
    {Kind::Check, 1021, "テクスチャ座標出力", 95, 73, 86, 10},
    {Kind::Group, -1, "高さ強調", 94, 48, 95, 23},
    {Kind::Slider, 1015, nullptr, 117, 58, 47, 11},
    {Kind::Static, 1022, "1.0", 167, 58, 20, 8},
    {Kind::Static, -1, "倍率", 97, 58, 20, 8},
    {Kind::Check, 1023, "海のポリゴン出力", 95, 108, 70, 10},
    {Kind::Check, 1024, "段彩図テクスチャ", 95, 85, 94, 10},
};

bool IsKind(wxWindow* window, Kind kind) {
    switch (kind) {
        case Kind::Button:
        case Kind::DefaultButton:
            return dynamic_cast<wxButton*>(window) != nullptr;
        case Kind::Edit:
            return dynamic_cast<wxTextCtrl*>(window) != nullptr;
        case Kind::Slider:
            return dynamic_cast<wxSlider*>(window) != nullptr;
        case Kind::Static:
            return dynamic_cast<wxStaticText*>(window) != nullptr;
        case Kind::Group:
            return dynamic_cast<wxStaticBox*>(window) != nullptr;
        case Kind::Check:
            return dynamic_cast<wxCheckBox*>(window) != nullptr;
        case Kind::Icon:
            return dynamic_cast<wxStaticBitmap*>(window) != nullptr;
    }
    return false;
}

std::string ShownText(wxWindow* window) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) return edit->GetValue().utf8_string();
    return static_cast<wxControl*>(window)->GetLabelText().utf8_string();
}

// Compares the children of dialog, in creation order, with rows.
void ExpectControls(wxDialog* dialog, const ControlRow* rows, std::size_t count) {
    const wxWindowList& children = dialog->GetChildren();
    ASSERT_EQ(children.size(), count);
    std::size_t index = 0;
    for (wxWindow* child : children) {
        const ControlRow& row = rows[index++];
        SCOPED_TRACE(testing::Message() << "control #" << index << " id " << row.id);
        EXPECT_TRUE(IsKind(child, row.kind));
        if (row.id != -1) {
            EXPECT_EQ(child->GetId(), row.id);
            EXPECT_EQ(dialog->FindWindow(row.id), child);
        }
        if (row.text) {
            EXPECT_EQ(ShownText(child), row.text);
        }
        EXPECT_TRUE(child->IsShown());
        EXPECT_TRUE(child->IsEnabled());

        const wxPoint origin = dialog->ConvertDialogToPixels(wxPoint(row.x, row.y));
        const wxSize size = dialog->ConvertDialogToPixels(wxSize(row.width, row.height));
        const wxRect rect = child->GetRect();
        EXPECT_EQ(rect.x, origin.x);
        EXPECT_EQ(rect.width, size.x);
        if (row.kind == Kind::Slider || row.kind == Kind::Check) {
            // Raised to what the toolkit needs to draw it, about the same centre line.
            EXPECT_GE(rect.height, size.y);
            EXPECT_GE(rect.height, child->GetBestSize().y);
            EXPECT_NEAR(rect.y + rect.height / 2.0, origin.y + size.y / 2.0, 1.0);
        } else {
            EXPECT_EQ(rect.y, origin.y);
            EXPECT_EQ(rect.height, size.y);
        }
        if (row.kind == Kind::DefaultButton) {
            EXPECT_EQ(dialog->GetDefaultItem(), child);
        }
        if (row.kind == Kind::Slider) {
            EXPECT_TRUE(child->HasFlag(wxSL_HORIZONTAL));
            EXPECT_TRUE(child->HasFlag(wxSL_BOTH));
            EXPECT_TRUE(child->HasFlag(wxSL_SELRANGE));
            EXPECT_FALSE(child->HasFlag(wxSL_AUTOTICKS));
            EXPECT_FALSE(child->HasFlag(wxSL_VERTICAL));
        }
        if (row.kind == Kind::Static) {
            EXPECT_TRUE(child->HasFlag(wxST_NO_AUTORESIZE));
        }
        if (row.kind == Kind::Edit) {
            EXPECT_FALSE(child->HasFlag(wxTE_MULTILINE));
        }
        if (row.kind == Kind::Check) {
            EXPECT_FALSE(child->HasFlag(wxCHK_3STATE));
        }
    }
}

// The face the templates ask for, as the machine offers it: "ＭＳ Ｐゴシック" under its
// Japanese or its English name, else IPA P Gothic under either of its names (a Japanese
// Windows or Wine lists the Japanese one).
wxString ExpectedFace() {
    for (const char* face : {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPA Pゴシック"}) {
        if (wxFontEnumerator::IsValidFacename(wxString::FromUTF8(face)))
            return wxString::FromUTF8(face);
    }
    return wxString();
}

class DialogTemplate : public testing::Test {};

TEST_F(DialogTemplate, ConversionDialogHasItsControlsInTemplateOrder) {
    ConverterDialog dialog;
    ASSERT_TRUE(dialog.IsBuilt());
    ExpectControls(&dialog, kConvertRows, std::size(kConvertRows));
}

TEST_F(DialogTemplate, ConversionDialogCaptionFontAndSize) {
    ConverterDialog dialog;
    ASSERT_TRUE(dialog.IsBuilt());
    EXPECT_EQ(dialog.GetTitle().utf8_string(), "数値地図 ＞ ＶＲＭＬ(1.0) 変換");
    EXPECT_EQ(dialog.GetFont().GetFaceName(), ExpectedFace());
    EXPECT_EQ(dialog.GetFont().GetPointSize(), 9);
    EXPECT_EQ(dialog.FindWindow(IDC_INPUT)->GetFont().GetFaceName(), ExpectedFace());
    EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(194, 124)));
    EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
    EXPECT_TRUE(dialog.HasFlag(wxSYSTEM_MENU));
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxMINIMIZE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(TemplateClientSize("IDD_CONVERT_DIALOG"), wxSize(194, 124));
    EXPECT_EQ(TemplateClientSize("IDD_ABOUTBOX"), wxSize(181, 47));
    EXPECT_EQ(TemplateClientSize("NO_SUCH_TEMPLATE"), wxSize(0, 0));
}

TEST_F(DialogTemplate, ConversionDialogIsLargeEnoughForItsTexts) {
    // Dialog units follow the font: a default font instead of the 9-point face would shrink
    // or stretch the whole layout. Each button's text fits its button, and each check box
    // shows its box and its whole text, as its toolkit measures them, within its own width
    // (a face with wider Japanese glyphs cuts "海のポリゴン出力" off at "終了").
    ConverterDialog dialog;
    ASSERT_TRUE(dialog.IsBuilt());
    for (const int id : {IDC_INPUT, IDC_OUTPUT, IDC_EXIT, IDC_TEXTURE_SET, IDC_TEXTURE_CLEAR}) {
        wxWindow* button = dialog.FindWindow(id);
        EXPECT_LE(button->GetTextExtent(button->GetLabel()).x, button->GetSize().x) << id;
    }
    for (const int id : {IDC_WRITE_NORMALS, IDC_WRITE_TEXCOORDS, IDC_WRITE_SEA, IDC_HYPSOMETRIC}) {
        wxWindow* box = dialog.FindWindow(id);
        EXPECT_LE(box->GetBestSize().x, box->GetSize().x) << box->GetLabel().utf8_string();
    }
}

TEST_F(DialogTemplate, AboutBoxHasItsControls) {
    ConverterDialog owner;
    AboutDialog about(&owner);
    ASSERT_TRUE(about.IsBuilt());
    EXPECT_EQ(about.GetTitle().utf8_string(), "ﾊﾞｰｼﾞｮﾝ情報 tarnquil");
    EXPECT_EQ(about.GetFont().GetFaceName(), ExpectedFace());
    EXPECT_EQ(about.GetFont().GetPointSize(), 9);
    EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(181, 47)));

    const wxWindowList& children = about.GetChildren();
    ASSERT_EQ(children.size(), 4u);
    auto child = children.begin();
    // The icon keeps the icon's own size, as an icon control does.
    auto* icon = dynamic_cast<wxStaticBitmap*>(*child);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetPosition(), about.ConvertDialogToPixels(wxPoint(11, 17)));
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));

    const ControlRow texts[] = {
        {Kind::Static, -1, "tarnquil Version 1.0", 40, 10, 83, 8},
        {Kind::Static, -1, nullptr, 40, 25, 78, 8},
        {Kind::DefaultButton, wxID_OK, "OK", 130, 15, 32, 14},
    };
    for (const ControlRow& row : texts) {
        ++child;
        SCOPED_TRACE(row.x * 1000 + row.y);
        EXPECT_TRUE(IsKind(*child, row.kind));
        if (row.text) {
            EXPECT_EQ(ShownText(*child), row.text);
        }
        if (row.id != -1) {
            EXPECT_EQ((*child)->GetId(), row.id);
        }
        EXPECT_EQ((*child)->GetRect(),
                  wxRect(about.ConvertDialogToPixels(wxPoint(row.x, row.y)),
                         about.ConvertDialogToPixels(wxSize(row.width, row.height))));
    }
    const std::string copyright = ShownText(*std::next(children.begin(), 2));
    EXPECT_NE(copyright.find("Copyright"), std::string::npos) << copyright;
    EXPECT_EQ(about.GetDefaultItem(), *std::next(children.begin(), 3));
}

}  // namespace
