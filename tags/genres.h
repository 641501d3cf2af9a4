#pragma once
// The ID3v1 genre table, shared by every reader that meets genre numbers and
// by the scanner, which turns numeric genres into names.

constexpr int GENRE_COUNT = 148;
constexpr int GENRE_OTHER = 12;
constexpr int GENRE_PLAIN_LIMIT = 147;  // a plain number from here on is "Other"

// The name of ID3v1 genre `index` (0..147), or null outside the table.
const char* genre_name(int index);

// The names by genre byte; every entry is set.
extern const char* const GenreList[GENRE_COUNT];
