#pragma once
// The framework's owned byte string. Holds any bytes (a NUL ends c_str() views
// only); never null, the empty string is "".

#include <cstddef>
#include <cstring>
#include <string>

class CascadeString {
  public:
    CascadeString() = default;
    // A null text makes an empty string.
    CascadeString(const char* text) : d_text(text ? text : "") {}
    CascadeString(const char* text, size_t length)
        : d_text(text ? std::string(text, length) : std::string()) {}
    CascadeString(const std::string& text) : d_text(text) {}

    // The text, NUL-terminated; valid until the string changes.
    const char* c_str() const { return d_text.c_str(); }
    const std::string& str() const { return d_text; }
    size_t GetLength() const { return d_text.size(); }
    bool IsEmpty() const { return d_text.empty(); }

    CascadeString& operator+=(const CascadeString& other) {
        d_text += other.d_text;
        return *this;
    }
    CascadeString& operator+=(const char* text) {
        if (text) d_text += text;
        return *this;
    }
    CascadeString& operator+=(char c) {
        d_text += c;
        return *this;
    }
    friend CascadeString operator+(CascadeString a, const CascadeString& b) {
        a += b;
        return a;
    }
    friend CascadeString operator+(CascadeString a, const char* b) {
        a += b;
        return a;
    }
    bool operator==(const CascadeString& other) const { return d_text == other.d_text; }
    bool operator==(const char* text) const { return text && d_text == text; }

    // Keeps the first `length` bytes; a longer length changes nothing.
    void Truncate(size_t length) {
        if (length < d_text.size()) d_text.resize(length);
    }
    // Lower-cases ASCII letters in place; other bytes are left alone.
    void ToLower();
    // Replaces the text with printf-style formatted output.
    CascadeString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::string d_text;
};

// True when `text` begins with `prefix` (case matters).
inline bool starts_with(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
