#include "platform/core/decimal.h"

#include <cstring>

uint64_t decimal_prefix(const char* text, size_t length, uint64_t cap, size_t* digits) {
    uint64_t value = 0;
    size_t count = 0;
    for (; count < length && text[count] >= '0' && text[count] <= '9'; ++count) {
        uint64_t digit = static_cast<uint64_t>(text[count] - '0');
        if (value > cap / 10) {
            value = cap;
        } else {
            uint64_t shifted = value * 10;  // at most cap: cannot overflow
            value = digit > cap - shifted ? cap : shifted + digit;
        }
    }
    if (digits) *digits = count;
    return value;
}

bool parse_decimal(const char* text, uint64_t max, uint64_t* value) {
    size_t length = strlen(text);
    size_t digits = 0;
    // A cap one above the limit tells a value past it from one equal to it.
    uint64_t cap = max == UINT64_MAX ? max : max + 1;
    uint64_t result = decimal_prefix(text, length, cap, &digits);
    if (digits == 0 || digits != length || result > max) return false;
    *value = result;
    return true;
}
