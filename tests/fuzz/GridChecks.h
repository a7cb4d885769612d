#pragma once

// What every reader's fuzz target requires of whatever it was given.

// Aborts, naming what, unless condition holds: libFuzzer reports an abort together with the
// input that caused it, and a corpus replay fails on it.
void Require(bool condition, const char* what);

// Requires of the loaded terrainGrid what every successful load leaves: a block, finite
// spacing; then computes the normals and requires every used record's numbers finite and
// every normal of unit length.
void RequireSoundGrid();
