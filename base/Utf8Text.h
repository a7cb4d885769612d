#pragma once

#include <cstddef>
#include <string_view>

// How far text that arrives in pieces can be handed on without cutting a UTF-8 character.

// The length of the longest prefix of bytes that ends between two characters: all of bytes,
// unless they end with the first one to three bytes of a longer character, which are left
// out. Bytes that are not UTF-8 count as whole characters of their own.
std::size_t CompleteUtf8Prefix(std::string_view bytes);
