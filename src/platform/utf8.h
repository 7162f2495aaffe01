#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

// Names on this system are bytes, mostly UTF-8. These helpers count and cut
// them in characters: a well-formed UTF-8 sequence is one character, and so
// is every byte that is not part of one.

// The number of bytes of the well-formed UTF-8 sequence that starts at
// text[pos] (1 to 4), or 0 when none starts there: a stray continuation
// byte, a cut, overlong or surrogate sequence, one past U+10FFFF, or a byte
// that UTF-8 never uses. `pos` must be inside `text`.
size_t Utf8SequenceAt(std::string_view text, size_t pos);

// The number of characters of `text`.
size_t Utf8Characters(std::string_view text);

// The byte offset at which the last `count` characters of `text` begin (0
// when it holds no more than `count`); always between two characters.
size_t Utf8TailStart(std::string_view text, size_t count);

// `text` as well-formed UTF-8 that XML can hold: every byte that is not part
// of a well-formed sequence, and the non-characters U+FFFE and U+FFFF,
// become U+FFFD (the replacement character), one for each such byte or
// character; everything else is kept byte for byte.
std::string ValidUtf8(std::string_view text);

}  // namespace tabulon
