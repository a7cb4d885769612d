/*
 * Turns a terrain grid into a shaded picture once and afterwards only rescales that picture to fit
 * the window. ShowGrid drops both images before it makes the new one. Painting takes the place
 * from PictureRect and rebuilds the scaled bitmap when it is missing or of another size, so a
 * resize does not shade the heights again.
 */
#include "TopView.h"

#include <algorithm>
#include <cstring>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "ShadedRelief.h"

wxBEGIN_EVENT_TABLE(TopView, wxWindow)
    EVT_PAINT(TopView::OnPaint)
    EVT_SIZE(TopView::OnSize)
wxEND_EVENT_TABLE()

TopView::TopView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(360, 300),
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    // wxAutoBufferedPaintDC requires this style; OnPaint therefore has to fill the background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void TopView::ShowGrid(const TerrainGrid& grid) {
    m_picture = wxImage();
    m_scaled = wxBitmap();
    if (grid.heights && grid.cols > 0 && grid.rows > 0) {
        int32_t width = 0;
        int32_t height = 0;
        ReliefSize(grid, kPictureSide, kPictureSide, width, height);
        try {
            const ReliefPicture relief = ShadedRelief(grid, width, height);
            // false leaves the pixels uncleared, as the copy below fills them; relief.rgb must
            // hold no more than width * height * 3 bytes.
            m_picture.Create(relief.width, relief.height, false);
            std::memcpy(m_picture.GetData(), relief.rgb.data(), relief.rgb.size());
        } catch (const std::bad_alloc&) {
            m_picture = wxImage();  // no picture rather than no program
        }
    }
    Refresh(false);
}

wxRect TopView::PictureRect() const {
    if (!m_picture.IsOk()) return wxRect();
    const wxSize client = GetClientSize();
    // The smaller ratio keeps the whole picture visible in its proportions: 640 x 320 in a 360 x
    // 300 client scales by 0.5625 to 360 x 180, placed at (0, 60).
    const double scale = std::min(static_cast<double>(client.x) / m_picture.GetWidth(),
                                  static_cast<double>(client.y) / m_picture.GetHeight());
    const int width = std::max(1, static_cast<int>(m_picture.GetWidth() * scale));
    const int height = std::max(1, static_cast<int>(m_picture.GetHeight() * scale));
    return wxRect((client.x - width) / 2, (client.y - height) / 2, width, height);
}

void TopView::OnSize(wxSizeEvent& event) {
    m_scaled = wxBitmap();
    Refresh(false);
    event.Skip();
}

void TopView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const wxRect place = PictureRect();
    if (place.IsEmpty()) return;
    if (!m_scaled.IsOk() || m_scaled.GetSize() != place.GetSize())
        m_scaled = wxBitmap(m_picture.Scale(place.width, place.height, wxIMAGE_QUALITY_BILINEAR));
    dc.DrawBitmap(m_scaled, place.GetTopLeft());
}
