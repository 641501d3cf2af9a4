#pragma once
// Texts as the library uses them: pooled in the application's string pool,
// and printable in log lines even when absent.

// The pooled copy of `text` from the application's pool; null (with a
// message) when `text` is null, there is no application object or memory runs out.
char* pool_text(const char* text);

// `text`, or "(null)" for a missing one, for log lines.
inline const char* printable(const char* text) {
    return text ? text : "(null)";
}

// A malloc'd "first / second"; a missing part reads "[N/A]". Null (with a
// message) when memory runs out.
char* join_titles(const char* first, const char* second);
