/*
 * Draws a grid from above as a shaded picture and lets the user mark an area of it with the mouse.
 * ShowGrid renders the picture once and resets the area to the whole grid, so a narrower area has
 * to be given to ShowArea afterwards. Painting and mouse handling share PictureRect, which keeps
 * the drawn outline and the pointer in the same scale. A drag changes m_area in whole cells and
 * reports it through areaChanging as it goes, then through areaChosen when it ends.
 */
#include "TopView.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "ShadedRelief.h"

namespace {

// How near an edge (pixels) the pointer takes hold of it.
constexpr int kGripPixels = 5;

// The area's outline: a bright line over a dark one, seen on any ground.
const wxColour kOutline(255, 214, 0);
const wxColour kOutlineShadow(40, 40, 40);

}  // namespace

wxBEGIN_EVENT_TABLE(TopView, wxWindow)
    EVT_PAINT(TopView::OnPaint)
    EVT_SIZE(TopView::OnSize)
    EVT_MOUSE_EVENTS(TopView::OnMouse)
    EVT_CHAR_HOOK(TopView::OnCharHook)
    EVT_MOUSE_CAPTURE_LOST(TopView::OnCaptureLost)
wxEND_EVENT_TABLE()

TopView::TopView(wxWindow* parent, Handlers handlers)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxWindow::FromDIP(wxSize(360, 270), parent),
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_handlers(std::move(handlers)) {
    // wxAutoBufferedPaintDC needs this style; the background is not erased separately, so OnPaint
    // has to fill the whole window itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void TopView::ShowGrid(const TerrainGrid& grid) {
    m_picture = wxImage();
    // OnPaint rebuilds the scaled bitmap only when it is missing or its size differs, so a new
    // grid of the same shape would keep showing the old picture without this reset.
    m_scaled = wxBitmap();
    m_cols = 0;
    m_rows = 0;
    if (grid.usable && grid.heights && grid.cols > 0 && grid.rows > 0) {
        int32_t width = 0;
        int32_t height = 0;
        ReliefSize(grid, kPictureSide, kPictureSide, width, height);
        try {
            const ReliefPicture relief = ShadedRelief(grid, width, height);
            m_picture.Create(relief.width, relief.height, false);
            // wxImage stores packed RGB, three bytes a pixel, so the relief's bytes must have that
            // layout and fit the size just created.
            std::memcpy(m_picture.GetData(), relief.rgb.data(), relief.rgb.size());
            // The grid's size is taken over only once the picture is made. After a bad_alloc both
            // counts stay 0, which makes PlaceAt refuse every point and leaves an empty area.
            m_cols = grid.cols;
            m_rows = grid.rows;
        } catch (const std::bad_alloc&) {
            m_picture = wxImage();  // no picture rather than no program
        }
    }
    m_area = GridArea{0, 0, m_rows, m_cols};
    // A drag still running counts in the old grid's cells, so it must not go on over the new one.
    EndDrag();
    Refresh(false);
}

void TopView::ShowArea(const GridArea& area) {
    if (m_dragging) return;  // the pointer decides until the drag ends
    m_area = area;
    Refresh(false);
}

// Fits the picture into the window with its proportions kept, centred in the spare space. A
// picture of 800 x 600 in a window of 400 x 400 gets scale 0.5, so it is drawn 400 x 300 at (0,
// 50). Without a picture the result is empty, which callers test before dividing by its size.
wxRect TopView::PictureRect() const {
    if (!m_picture.IsOk()) return wxRect();
    const wxSize client = GetClientSize();
    const double scale = std::min(static_cast<double>(client.x) / m_picture.GetWidth(),
                                  static_cast<double>(client.y) / m_picture.GetHeight());
    const int width = std::max(1, static_cast<int>(m_picture.GetWidth() * scale));
    const int height = std::max(1, static_cast<int>(m_picture.GetHeight() * scale));
    return wxRect((client.x - width) / 2, (client.y - height) / 2, width, height);
}

// Takes a place in cells, counted from the north-west corner, to a window pixel. Whole numbers are
// cell edges, not centres.
wxPoint TopView::PixelOf(double x, double y) const {
    const wxRect place = PictureRect();
    if (place.IsEmpty() || m_cols < 1 || m_rows < 1) return wxPoint();
    return wxPoint(place.x + static_cast<int>(x * place.width / m_cols),
                   place.y + static_cast<int>(y * place.height / m_rows));
}

bool TopView::PlaceAt(const wxPoint& p, double& x, double& y) const {
    const wxRect place = PictureRect();
    if (place.IsEmpty() || m_cols < 1 || m_rows < 1) return false;
    // The pixel's centre: a pixel shows the cell under its middle, as the picture is made.
    x = (p.x - place.x + 0.5) * m_cols / place.width;
    y = (p.y - place.y + 0.5) * m_rows / place.height;
    return x >= 0.0 && y >= 0.0 && x <= m_cols && y <= m_rows;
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

    // The area: its outline on the cells' outer edges, and a handle at each corner.
    const wxPoint northWest = PixelOf(m_area.firstCol, m_area.firstRow);
    // First plus count is the edge just past the last cell. With 100 columns drawn 400 pixels wide
    // from x = 10, an area of 50 columns from column 25 runs from 110 to 310.
    const wxPoint southEast = PixelOf(m_area.firstCol + m_area.cols, m_area.firstRow + m_area.rows);
    const wxRect outline(northWest, wxSize(std::max(southEast.x - northWest.x, 1),
                                           std::max(southEast.y - northWest.y, 1)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(kOutlineShadow, 3));
    dc.DrawRectangle(outline);
    dc.SetPen(wxPen(kOutline, 1));
    dc.DrawRectangle(outline);
    dc.SetBrush(wxBrush(kOutline));
    dc.SetPen(wxPen(kOutlineShadow, 1));
    for (const wxPoint& corner : {outline.GetTopLeft(), outline.GetTopRight(),
                                  outline.GetBottomLeft(), outline.GetBottomRight()})
        dc.DrawRectangle(corner.x - 3, corner.y - 3, 7, 7);
}

void TopView::SetCursorFor(AreaGrip grip) {
    switch (grip) {
        case AreaGrip::West:
        case AreaGrip::East:
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
            break;
        case AreaGrip::North:
        case AreaGrip::South:
            SetCursor(wxCursor(wxCURSOR_SIZENS));
            break;
        case AreaGrip::NorthWest:
        case AreaGrip::SouthEast:
            SetCursor(wxCursor(wxCURSOR_SIZENWSE));
            break;
        case AreaGrip::NorthEast:
        case AreaGrip::SouthWest:
            SetCursor(wxCursor(wxCURSOR_SIZENESW));
            break;
        case AreaGrip::Move:
            SetCursor(wxCursor(wxCURSOR_SIZING));
            break;
        case AreaGrip::None:
            SetCursor(wxCursor(wxCURSOR_CROSS));
            break;
    }
}

void TopView::OnMouse(wxMouseEvent& event) {
    double x = 0.0;
    double y = 0.0;
    const bool onPicture = PlaceAt(event.GetPosition(), x, y);
    const wxRect place = PictureRect();
    const double toleranceX = place.IsEmpty() ? 0.0 : kGripPixels * m_cols / place.width;
    const double toleranceY = place.IsEmpty() ? 0.0 : kGripPixels * m_rows / place.height;

    if (event.LeftDown()) {
        // Escape goes to the window with the focus first, so OnCharHook sees it here after a
        // press.
        SetFocus();
        if (!onPicture) return;
        m_grip = GripAt(m_area, x, y, toleranceX, toleranceY);
        // The whole grid's outline runs round the picture's edge: a press inside it draws a
        // new area rather than moving the whole.
        if (m_grip == AreaGrip::Move && IsWholeGrid(m_area, m_cols, m_rows))
            m_grip = AreaGrip::None;
        CellAt(x, y, m_cols, m_rows, m_startCol, m_startRow);
        // Moves are worked out from this copy and the pressed cell, not from the previous step, so
        // limits met on the way do not add up. A click also restores it.
        m_startArea = m_area;
        m_dragging = true;
        m_moved = false;
        // With the capture, moves and the release still arrive when the pointer leaves the window.
        if (!HasCapture()) CaptureMouse();
        if (m_grip == AreaGrip::None) {
            m_area = SpanArea(m_startCol, m_startRow, m_startCol, m_startRow, m_cols, m_rows);
            Refresh(false);
            if (m_handlers.areaChanging) m_handlers.areaChanging(m_area);
        }
        return;
    }
    if (event.Dragging() && m_dragging) {
        // The pointer may leave the picture while it drags: its place is held to the grid.
        x = std::clamp(x, 0.0, static_cast<double>(m_cols));
        y = std::clamp(y, 0.0, static_cast<double>(m_rows));
        int32_t col = 0;
        int32_t row = 0;
        CellAt(x, y, m_cols, m_rows, col, row);
        const GridArea area =
            m_grip == AreaGrip::None
                ? SpanArea(m_startCol, m_startRow, col, row, m_cols, m_rows)
                : DragArea(m_startArea, m_grip, col - m_startCol, row - m_startRow, m_cols, m_rows);
        // Once set, this stays set for the drag: going from column 10 to 12 and back still counts
        // as a drag, while movement within the pressed cell is a click.
        m_moved = m_moved || col != m_startCol || row != m_startRow;
        if (std::memcmp(&area, &m_area, sizeof area) != 0) {
            m_area = area;
            Refresh(false);
            if (m_handlers.areaChanging) m_handlers.areaChanging(m_area);
        }
        return;
    }
    if (event.LeftUp() && m_dragging) {
        // The drag ends before the handlers run, since ShowArea ignores calls while m_dragging is
        // set.
        EndDrag();
        if (!m_moved) {
            // A click that did not drag leaves the area as it was.
            m_area = m_startArea;
            Refresh(false);
            // The press may already have announced a new area, so listeners are told of the
            // restored one; areaChosen is not called.
            if (m_handlers.areaChanging) m_handlers.areaChanging(m_area);
            return;
        }
        if (m_handlers.areaChosen) m_handlers.areaChosen(m_area);
        return;
    }
    if (event.Moving())
        SetCursorFor(onPicture ? GripAt(m_area, x, y, toleranceX, toleranceY) : AreaGrip::None);
    event.Skip();
}

// Leaves m_area as it is, for the caller to keep, restore or replace. The capture is tested first
// because releasing one that is not held is an error in wxWidgets.
void TopView::EndDrag() {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
}

void TopView::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The drag was taken away (another window grabbed the pointer): it ends where it was.
    if (!m_dragging) return;
    // The capture is already gone here, so only the flag is cleared.
    m_dragging = false;
    if (m_handlers.areaChosen) m_handlers.areaChosen(m_area);
}

void TopView::OnCharHook(wxKeyEvent& event) {
    // Escape here takes the whole grid; elsewhere in the window it closes the window.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE && m_cols > 0) {
        // Ending the drag first keeps later moves with the button still down from overwriting the
        // whole-grid area.
        EndDrag();
        m_area = GridArea{0, 0, m_rows, m_cols};
        Refresh(false);
        if (m_handlers.areaChosen) m_handlers.areaChosen(m_area);
        return;
    }
    event.Skip();
}
