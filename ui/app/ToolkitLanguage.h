#pragma once

// Makes the toolkit's own words Japanese whatever the user's locale: the help viewer's tabs,
// buttons, status line and caption ("ヘルプ: ..."), and the labels of its standard buttons and
// boxes, from the toolkit's Japanese message catalogue (wxstd). Only texts are translated: the C
// library's locale, and so how numbers are read and written, stays as it was. Returns whether
// the catalogue was found; without it the toolkit keeps its English words. Call once, after the
// toolkit has started and before any window is built.
bool UseJapaneseToolkitTexts();
