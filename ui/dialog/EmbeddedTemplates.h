#pragma once

// The dialog templates of res/, as UTF-8 XML texts compiled into the program (generated at
// build time from about.xrc and convert.xrc).
extern const char kAboutTemplateText[];
extern const char kConvertTemplateText[];
