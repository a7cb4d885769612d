#pragma once

#include <string>
#include <string_view>
#include <vector>

// What an archive's first bytes tell of its members without opening it: the names of the
// members whose local headers begin it, which identifying an input looks at to tell a zip of
// elevation tiles from a zip of documents.

// The names of the first members of the zip archive that begins with head, as far as head
// holds their local headers whole: folders ("15/", "15/29100/") one after another, up to and
// including the first member that is not a folder (its data follows, however long). Stops
// at anything that is not a local header. Empty when head does not begin with one.
std::vector<std::string> FirstMemberNames(std::string_view head);
