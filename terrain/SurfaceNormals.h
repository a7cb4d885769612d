#pragma once

// Gives every vertex of terrainGrid but those of the last row and the last column the unit
// normal of the cell whose first corner it is (forward differences, computed in double,
// stored as float). A cell whose normal has zero length gets (0, 1, 0). Needs a loaded grid.
void ComputeSurfaceNormals();
