#pragma once

#include <functional>
#include <string>
#include <string_view>

// A file name shortened to fit a label, keeping what tells two files apart. A 基盤地図情報
// download is named by its mesh code ("FG-GML-5238-10-DEM5A.zip", "FG-GML-533946-DEM10B-
// 20161001.xml"): the code is what differs between two of them, so the common "FG-GML-" goes
// first, then the middle of what follows the code, the code and the extension staying to the
// last. Any other name loses its middle, where names of one series differ least.
//
// widthOf gives a text's width in the label's font (pixels, or any unit room is in). Returns
// name when it fits within room; else the longest shortening that fits, each cut marked by
// "…"; at the narrowest a GSI name is its mesh code and a mark after it, or the code alone
// when nothing else fits (the code always shows); any other name "…" and its last character.
// Cuts fall between UTF-8 characters.
std::string ShortenedFileName(std::string_view name, int room,
                              const std::function<int(std::string_view)>& widthOf);
