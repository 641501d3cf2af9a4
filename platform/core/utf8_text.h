#pragma once
// The one text converter: every text inside Lirava is UTF-8. Readers of
// outside bytes (tags, old song databases, file names shown as text) convert
// at their boundary through these functions, and every length limit cuts at
// a character boundary.
//
// Nothing here trusts its input: any byte sequence gives valid UTF-8, an
// invalid part becoming U+FFFD ("\xEF\xBF\xBD").

#include <cstddef>
#include <string>

// The byte order of UTF-16 text without a byte-order mark.
enum class Utf16Order { LITTLE, BIG };

// `size` bytes of ISO-8859-1 as UTF-8; a zero byte ends the text.
std::string utf8_from_latin1(const unsigned char* bytes, size_t size);

// `size` bytes of UTF-16 as UTF-8. A byte-order mark at the start (either
// order) decides the order and is dropped; without one `order` holds. A
// surrogate pair gives one character, a lone surrogate U+FFFD; a zero unit
// ends the text; an odd last byte is dropped.
std::string utf8_from_utf16(const unsigned char* bytes, size_t size, Utf16Order order);

// `size` bytes meant as UTF-8, checked: a byte-order mark at the start is
// dropped; each invalid sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, a value beyond U+10FFFF) becomes one
// U+FFFD; a zero byte ends the text.
std::string utf8_validated(const char* bytes, size_t size);

// True when the `size` bytes are valid UTF-8 throughout (zero bytes allowed).
bool is_utf8(const char* bytes, size_t size);

// Bytes that may be UTF-8 or ISO-8859-1, as older files and databases hold
// them: kept when valid UTF-8, else read as ISO-8859-1. A zero byte ends the
// text.
std::string utf8_or_latin1(const char* bytes, size_t size);

// The length of the longest start of `text` (`size` bytes of UTF-8) of at
// most `limit` bytes that does not end inside a character.
size_t utf8_cut_length(const char* text, size_t size, size_t limit);

// Copies `text` (UTF-8) into `target` of `capacity` bytes, cut at a
// character boundary so that it fits with its closing zero byte. Nothing
// happens for a capacity of 0.
void utf8_copy_limited(char* target, size_t capacity, const std::string& text);
