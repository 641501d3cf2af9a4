#pragma once
// Decimal numbers read from outside (command lines, settings, tags, paths):
// bounded by the text's length and by a cap, so no input can overflow them.

#include <cstddef>
#include <cstdint>

// The value of the run of decimal digits at the start of the first `length`
// bytes of `text` (a NUL ends it earlier); a value above `cap` reads as `cap`.
// `*digits` (when not null) receives the number of digits, 0 when the text
// does not begin with one (the value is then 0).
uint64_t decimal_prefix(const char* text, size_t length, uint64_t cap, size_t* digits);

// True when `text` is one or more decimal digits and nothing else, with a
// value of at most `max`, which is stored in `*value`; false otherwise
// (`*value` unchanged).
bool parse_decimal(const char* text, uint64_t max, uint64_t* value);
