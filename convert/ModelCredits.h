#pragma once

#include <string>

#include "TerrainGrid.h"

// What a model that is shown or shared says of itself: its name and whose data it shows.

// The model's title in Japanese: "<first input's name>の地形", with "ほか N 件" after the name
// when the grid was joined from more inputs ("FG-GML-5338-04-DEM5Aほか 2 件の地形"); "地形" for
// a grid of no named input.
std::string ModelTitle(const TerrainGrid& grid);

// The attribution the data's publisher asks for, by the kinds of the grid's inputs:
// 「出典：国土地理院 基盤地図情報」 for 基盤地図情報 DEM documents and archives, 「出典：国土地理院
// 数値地図50mメッシュ（標高）」 for elevation mesh files, both (joined by "、") when both kinds
// are there; empty for inputs of other sources only (GeoTIFFs).
std::string SourceAttribution(const TerrainGrid& grid);
