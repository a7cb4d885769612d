#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include "AreaDrag.h"
#include "GridArea.h"
#include "TerrainGrid.h"

// The preview's top view: the whole loaded grid seen from straight above as a shaded-relief
// map (north up), drawn in software so that it needs no OpenGL, with the area to convert
// drawn over it. Dragging on the map draws a new area; dragging an edge or a corner of the
// area moves that edge, dragging inside it moves it whole; the area snaps to whole cells.
// Escape in the view takes the whole grid again.
//
// The picture is made once for each grid, at most kPictureSide pixels on its longer side, and
// scaled to the view.
class TopView : public wxWindow {
  public:
    static constexpr int kPictureSide = 640;

    // What the view tells its window: changing while a drag goes on (for the figures that
    // follow the pointer), chosen when the drag ends or Escape takes the whole grid.
    struct Handlers {
        std::function<void(const GridArea&)> areaChanging;
        std::function<void(const GridArea&)> areaChosen;
    };

    TopView(wxWindow* parent, Handlers handlers);

    // The grid to show from now on, its whole as the area; a grid without heights empties the
    // view.
    void ShowGrid(const TerrainGrid& grid);

    // The area to draw (within the grid shown).
    void ShowArea(const GridArea& area);

    const GridArea& Area() const { return m_area; }

    // The picture made of the last grid (invalid when there is none), at its own size.
    const wxImage& Picture() const { return m_picture; }

    // Where the picture stands in the view, in the view's pixels (empty without a picture).
    wxRect PictureRect() const;

    // The view's pixel at place (x, y) of the grid, in cells from its north-west corner.
    wxPoint PixelOf(double x, double y) const;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    // The place under pixel p, in cells; false outside the picture.
    bool PlaceAt(const wxPoint& p, double& x, double& y) const;
    void SetCursorFor(AreaGrip grip);
    void EndDrag();

    Handlers m_handlers;
    wxImage m_picture;
    wxBitmap m_scaled;  // the picture at PictureRect's size, made when the size changes
    int32_t m_cols = 0;
    int32_t m_rows = 0;
    GridArea m_area;

    // The drag under way: what it holds, the cell it started from and the area then.
    bool m_dragging = false;
    bool m_moved = false;  // the pointer left the cell it was pressed on
    AreaGrip m_grip = AreaGrip::None;
    int32_t m_startCol = 0;
    int32_t m_startRow = 0;
    GridArea m_startArea;

    wxDECLARE_EVENT_TABLE();
};
