#include "store/CaseFolding.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace hyt {

namespace {

// Blocks without any cased letter, where most of a Chinese text lives: CJK
// punctuation, kana, Bopomofo, the unified ideographs, Yi, and Hangul.
bool caseless(char32_t c)
{
    return (c >= 0x3000 && c < 0xA640) || (c >= 0xAC00 && c < 0xD7B0);
}

// One code point from UTF-8; a byte that starts no valid sequence stands for
// itself (as U+DC00 + byte), so any text still compares deterministically.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || end - p < extra)
        return 0xDC00 + lead;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + lead;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

class FoldedText {
public:
    FoldedText(const char *text, std::size_t length)
        : m_p(reinterpret_cast<const unsigned char *>(text))
        , m_end(m_p + length)
    {
    }

    bool next(char32_t &out)
    {
        if (m_index < m_count) {
            out = m_pending[m_index++];
            return true;
        }
        if (m_p >= m_end)
            return false;
        m_count = CaseFolding::fold(decode(m_p, m_end), m_pending);
        m_index = 1;
        out = m_pending[0];
        return true;
    }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
    char32_t m_pending[3] = {};
    int m_count = 0;
    int m_index = 0;
};

unsigned char asciiFold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// How many leading bytes two texts share, a word at a time.
std::size_t sharedPrefix(const char *a, const char *b, std::size_t length)
{
    std::size_t same = 0;
    for (std::uint64_t l, r; same + 8 <= length; same += 8) {
        std::memcpy(&l, a + same, 8);
        std::memcpy(&r, b + same, 8);
        if (l != r)
            break;
    }
    while (same < length && a[same] == b[same])
        ++same;
    return same;
}

int collate(void *, int aLength, const void *a, int bLength, const void *b)
{
    return CaseFolding::compare(static_cast<const char *>(a), std::size_t(aLength), static_cast<const char *>(b),
                                std::size_t(bLength));
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    std::string folded;
    folded.reserve(std::size_t(length));
    FoldedText input(text, std::size_t(length));
    for (char32_t c; input.next(c);) {
        // Bytes that were no UTF-8 go back as they came.
        if (c >= 0xDC80 && c <= 0xDCFF)
            folded += char(c - 0xDC00);
        else
            appendUtf8(folded, c);
    }
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

int CaseFolding::fold(char32_t c, char32_t out[3])
{
    if (c < 0x80) {
        out[0] = c >= U'A' && c <= U'Z' ? c + 32 : c;
        return 1;
    }
    // A code point without case (punctuation, symbols, most scripts) folds to
    // itself; asking for that property is far cheaper than folding.
    if (caseless(c) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || !u_hasBinaryProperty(UChar32(c), UCHAR_CASED)) {
        out[0] = c;
        return 1;
    }
    UChar source[2];
    int32_t sourceLength = 0;
    U16_APPEND_UNSAFE(source, sourceLength, UChar32(c));
    UChar folded[8];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(folded, 8, source, sourceLength, U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE(error) || length <= 0 || length > 8) {
        out[0] = c;
        return 1;
    }
    int count = 0;
    for (int32_t i = 0; i < length && count < 3;) {
        UChar32 point;
        U16_NEXT(folded, i, length, point);
        out[count++] = char32_t(point);
    }
    return count;
}

int CaseFolding::compare(const char *a, std::size_t aLength, const char *b, std::size_t bLength)
{
    // Equal code points fold equally: skip the bytes both share (titles of
    // one feed often do), back to the start of a code point.
    std::size_t same = sharedPrefix(a, b, aLength < bLength ? aLength : bLength);
    if (same == aLength && same == bLength)
        return 0;
    const auto continues = [&same](const char *text, std::size_t length) {
        return same < length && (static_cast<unsigned char>(text[same]) & 0xC0) == 0x80;
    };
    while (same > 0 && (continues(a, aLength) || continues(b, bLength)))
        --same;

    // ASCII on both sides folds on its own; any other byte may fold to ASCII
    // (the Kelvin sign, ſ, ß), so from there on the full folding decides.
    for (; same < aLength && same < bLength; ++same) {
        const unsigned char l = static_cast<unsigned char>(a[same]), r = static_cast<unsigned char>(b[same]);
        if ((l | r) >= 0x80)
            break;
        const unsigned char fl = asciiFold(l), fr = asciiFold(r);
        if (fl != fr)
            return fl < fr ? -1 : 1;
    }
    if (same == aLength || same == bLength)
        return int(same < aLength) - int(same < bLength);

    FoldedText left(a + same, aLength - same), right(b + same, bLength - same);
    for (;;) {
        char32_t l = 0, r = 0;
        const bool hasLeft = left.next(l);
        const bool hasRight = right.next(r);
        if (!hasLeft || !hasRight)
            return int(hasLeft) - int(hasRight);
        if (l != r)
            return l < r ? -1 : 1;
    }
}

bool CaseFolding::install(sqlite3 *db)
{
    if (!db)
        return false;
    return sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, collate) == SQLITE_OK
        && sqlite3_create_function(db, "hyt_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   foldFunction, nullptr, nullptr) == SQLITE_OK;
}

} // namespace hyt
