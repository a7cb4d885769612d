#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Fault.h"
#include "GridArea.h"
#include "TerrainGrid.h"

// The preview's field in which an area is typed by its corners: the same four numbers, in the
// same order, that tarnquil-convert's --area takes ("35.25,138.5,35.258333333,138.5125":
// latitude and longitude of one corner, then of the opposite one, in degrees JGD2011).

// The field's text for an area's bounds (seconds of arc): south, west, north, east in degrees
// (FormatDegrees), separated by commas.
std::string AreaFieldText(const GeoBounds& bounds);

// The four numbers of text as the number fields read it (NumberFieldText: full-width digits,
// "，" and "、" as a Japanese keyboard gives them): decimal degrees separated by commas, spaces
// around them allowed; latitudes within
// -90..90, longitudes within -180..180. Anything else gives nothing.
std::optional<std::array<double, 4>> ReadAreaField(std::string_view text);

// The area of grid (its size and bounds: its heights are not needed) that text chooses, as
// --area takes it (AreaOfDegrees), or why it chooses none: BadArea, its text the reason in
// Japanese as the window shows it (the field's form, a grid without extent in degrees, an
// area outside the grid with the grid's corners).
Result<GridArea> AreaOfField(const TerrainGrid& grid, std::string_view text);
