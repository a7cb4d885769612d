/*
 * Keeps an area as the user named it until a grid is at hand, then turns it into rows and columns
 * of that grid. The factories only record the choice and check nothing; ResolveArea later
 * dispatches on its kind, and bad input comes back as a fault.
 */
#include "ModelRequest.h"

#include <cstdint>
#include <utility>

#include "MeshCode.h"
#include "PrintableText.h"

AreaChoice AreaChoice::Corners(double lat1, double lon1, double lat2, double lon2) {
    AreaChoice choice;
    choice.kind = Kind::Corners;
    choice.corners = {lat1, lon1, lat2, lon2};
    return choice;
}

AreaChoice AreaChoice::Mesh(std::string code) {
    AreaChoice choice;
    choice.kind = Kind::Mesh;
    choice.meshCode = std::move(code);
    return choice;
}

AreaChoice AreaChoice::Cells(const GridArea& area) {
    AreaChoice choice;
    choice.kind = Kind::Cells;
    choice.cells = area;
    return choice;
}

Fault CheckMeshCode(std::string_view code) {
    const std::string problem = MeshCodeProblem(code);
    if (problem.empty()) return {};
    return MakeFault(FaultKind::BadArea,
                     "\"" + PrintableText(code) + "\" is not a mesh code: " + problem);
}

Result<GridArea> AreaOfMeshCode(const TerrainGrid& grid, std::string_view code) {
    MeshBounds mesh{};
    // MeshCodeBounds and MeshCodeProblem must agree on which codes are valid: were no problem
    // found here, the fault returned would be empty.
    if (!MeshCodeBounds(code, mesh)) return CheckMeshCode(code);
    return AreaOfSeconds(grid, static_cast<double>(mesh.south), static_cast<double>(mesh.west),
                         static_cast<double>(mesh.north), static_cast<double>(mesh.east));
}

Result<GridArea> ResolveArea(const TerrainGrid& grid, const AreaChoice& choice) {
    switch (choice.kind) {
        case AreaChoice::Kind::Whole:
            break;
        case AreaChoice::Kind::Corners: {
            const auto& c = choice.corners;
            return AreaOfDegrees(grid, c[0], c[1], c[2], c[3]);
        }
        case AreaChoice::Kind::Mesh:
            return AreaOfMeshCode(grid, choice.meshCode);
        case AreaChoice::Kind::Cells: {
            const GridArea& a = choice.cells;
            // The first row and column count from 0, so an area may end exactly at the edge: of
            // 100 rows, 90 + 10 passes and 90 + 11 is refused. The sums are made in 64 bits so
            // that large values cannot overflow.
            if (a.rows < 1 || a.cols < 1 || a.firstRow < 0 || a.firstCol < 0 ||
                int64_t{a.firstRow} + a.rows > grid.rows ||
                int64_t{a.firstCol} + a.cols > grid.cols) {
                return MakeFault(FaultKind::BadArea, "the area does not lie within the grid");
            }
            return a;
        }
    }
    return WholeGrid(grid);
}
