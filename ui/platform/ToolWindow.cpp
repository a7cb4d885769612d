#include "ToolWindow.h"

#include <algorithm>
#include <vector>

#include <wx/display.h>
#include <wx/eventfilter.h>

#include "BesidePlacement.h"
#include "ModelessWindow.h"

// A press of a mouse button anywhere in the tool window activates it. A window manager does so
// itself; without one nothing would, and keys typed after a click into the window's fields
// would still go to the window that had the focus. The press goes on to its control as usual.
class ToolWindow::ClickActivation : public wxEventFilter {
  public:
    explicit ClickActivation(ToolWindow* tool) : m_tool(tool) { wxEvtHandler::AddFilter(this); }
    ~ClickActivation() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_LEFT_DOWN && type != wxEVT_MIDDLE_DOWN && type != wxEVT_RIGHT_DOWN)
            return Event_Skip;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window && wxGetTopLevelParent(window) == m_tool && !m_tool->IsActive()) m_tool->Raise();
        return Event_Skip;
    }

  private:
    ToolWindow* m_tool;
};

wxBEGIN_EVENT_TABLE(ToolWindow, wxFrame)
    EVT_CLOSE(ToolWindow::OnClose)
    EVT_CHAR_HOOK(ToolWindow::OnCharHook)
wxEND_EVENT_TABLE()

ToolWindow::ToolWindow(const wxString& title, const wxSize& size, int minWidth)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxWindow::FromDIP(size, nullptr)),
      m_minWidth(wxWindow::FromDIP(minWidth, nullptr)),
      m_clickActivation(std::make_unique<ClickActivation>(this)) {
    KeepOutsideModalRuns(this);
}

ToolWindow::~ToolWindow() = default;

void ToolWindow::OnClose(wxCloseEvent& event) {
    if (event.CanVeto())
        Hide();  // kept for the next request, with its place and contents
    else
        event.Skip();
}

void ToolWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    event.Skip();
}

void ToolWindow::PlaceBeside(wxTopLevelWindow* top) {
    const wxRect ownerRect = top->GetScreenRect();
    const int display = wxDisplay::GetFromWindow(top);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned int>(display)).GetClientArea();
    const wxSize size = GetSize();
    const ScreenRect room{area.x, area.y, area.width, area.height};
    // Beside all of the program's windows shown on that screen together (the dialog and the
    // preview) where the screen holds it so, so that it hides none of them and moves none.
    wxRect together = ownerRect;
    std::vector<wxRect> shown;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window == this || !window->IsShown() || wxDisplay::GetFromWindow(window) != display)
            continue;
        shown.push_back(window->GetScreenRect());
        together.Union(shown.back());
    }
    if (together != ownerRect) {
        const ScreenRect all{together.x, together.y, together.width, together.height};
        const BesidePlacement place = ::PlaceBeside(all, size.x, size.y, room, m_minWidth);
        const wxRect window(place.window.x, place.window.y, place.window.width,
                            place.window.height);
        const auto hidesAny = [&](const wxRect& rect) {
            for (const wxRect& other : shown)
                if (rect.Intersects(other)) return true;
            return false;
        };
        if (place.owner.x == all.x && !hidesAny(window)) {
            SetSize(window);
            return;
        }
        // Else under them or over them, where the screen has the height for a few lines.
        const int gap = FromDIP(8);
        const int leastHeight = FromDIP(kLeastHeightUnder);
        const int below = area.GetBottom() - together.GetBottom() - gap;
        const int above = together.y - gap - area.y;
        const int height = std::min(size.y, std::max(below, above));
        const int width = std::min(size.x, area.width);
        if (height >= leastHeight) {
            const int x = std::clamp(together.x, area.x, area.x + area.width - width);
            const int y =
                below >= above ? together.GetBottom() + 1 + gap : together.y - gap - height;
            const wxRect under(x, y, width, height);
            if (!hidesAny(under)) {
                SetSize(under);
                return;
            }
        }
    }
    const BesidePlacement place =
        ::PlaceBeside(ScreenRect{ownerRect.x, ownerRect.y, ownerRect.width, ownerRect.height},
                      size.x, size.y, room, m_minWidth);
    if (place.owner.x != ownerRect.x) top->Move(place.owner.x, place.owner.y);
    SetSize(place.window.x, place.window.y, place.window.width, place.window.height);
}

void ToolWindow::ShowBeside(wxWindow* owner) {
    auto* top = owner ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(owner)) : nullptr;
    if (top) ServeBeside(this, top);
    if (!IsShown()) {
        if (top) PlaceBeside(top);
        Show();
    }
    if (IsIconized()) Iconize(false);
    // Raise asks the window manager to activate the window (without one, the X server's focus
    // is set directly): it comes to the front with the keyboard focus.
    Raise();
}
