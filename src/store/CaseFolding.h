#pragma once

#include <cstddef>

struct sqlite3;

namespace hyt {

// The store's one text comparison that ignores letter case: Unicode full case
// folding (so "Élan", "ÉLAN" and "élan" are equal, as are "ΣΟΦΙΑ"/"σοφια",
// "МОСКВА"/"москва" and full-width "ＣＨＩＮＡ"/"ｃｈｉｎａ"); ASCII compares
// exactly as SQLite's own NOCASE, and text without case (CJK) as its bytes.
//
// install() puts it on an SQLite connection before any statement runs there:
// - as the collation NOCASE, replacing SQLite's ASCII-only one, so every
//   column declared COLLATE NOCASE (the delivered file's and every existing
//   user's file alike, no schema change), every find on it and its indexes
//   compare this way; another tool opening the file still reads and writes it
//   with SQLite's own NOCASE;
// - as the SQL function hyt_fold(text), the folded text, for patterns.
// Free of Qt, so the build tool that makes the delivered file uses it too.
class CaseFolding {
public:
    static bool install(sqlite3 *db);

    // <0, 0 or >0 as the folded UTF-8 texts compare code point by code point.
    static int compare(const char *a, std::size_t aLength, const char *b, std::size_t bLength);

    // The full case folding of one code point: up to three code points in `out`,
    // returns how many.
    static int fold(char32_t c, char32_t out[3]);
};

} // namespace hyt
