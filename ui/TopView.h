#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include "TerrainGrid.h"

// The preview's top view: the whole loaded grid seen from straight above as a shaded-relief
// map (north up), drawn in software so that it needs no OpenGL. The picture is made once for
// each grid, at most kPictureSide pixels on its longer side, and scaled to the view.
class TopView : public wxWindow {
  public:
    static constexpr int kPictureSide = 640;

    explicit TopView(wxWindow* parent);

    // The grid to show from now on; a grid without heights empties the view.
    void ShowGrid(const TerrainGrid& grid);

    // The picture made of the last grid (invalid when there is none), at its own size.
    const wxImage& Picture() const { return m_picture; }

    // Where the picture stands in the view, in the view's pixels (empty without a picture).
    wxRect PictureRect() const;

  private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxImage m_picture;
    wxBitmap m_scaled;  // the picture at PictureRect's size, made when the size changes

    wxDECLARE_EVENT_TABLE();
};
