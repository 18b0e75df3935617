// The comparison against the plainest form of itself: every code point folded
// by ICU alone, both texts decoded from their first byte, no shortcut. Any
// faster path in CaseFolding must give the very same order.
#include "store/CaseFolding.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace hyt;

namespace {

std::vector<char32_t> referenceFold(char32_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return {c};
    UChar source[2];
    int32_t sourceLength = 0;
    U16_APPEND_UNSAFE(source, sourceLength, UChar32(c));
    UChar folded[8];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(folded, 8, source, sourceLength, U_FOLD_CASE_DEFAULT, &error);
    // A result too long for the buffer is reported by ICU as an error, and the code point then
    // stands unfolded.
    if (U_FAILURE(error) || length <= 0 || length > 8)
        return {c};
    std::vector<char32_t> out;
    // Full case folding yields at most three code points, as ΐ does, which matches the three slots
    // the test below hands to CaseFolding::fold.
    for (int32_t i = 0; i < length && out.size() < 3;) {
        UChar32 point;
        U16_NEXT(folded, i, length, point);
        out.push_back(char32_t(point));
    }
    return out;
}

// A byte that starts no valid sequence stands for itself, as U+DC00 + byte.
std::vector<char32_t> referenceFoldedText(const std::string &text)
{
    std::vector<char32_t> out;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        char32_t c = lead;
        if (lead >= 0x80) {
            // The number of bytes that must follow the lead. A continuation byte, 0x80 to 0xBF,
            // gets -1 and so can't start a sequence. Leads above 0xF4 are turned away on the next
            // line, which also tests the remaining length before any following byte is read.
            const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            bool valid = extra > 0 && lead <= 0xF4 && end - p >= extra;
            for (int i = 0; valid && i < extra; ++i)
                valid = (p[i] & 0xC0) == 0x80;
            if (valid) {
                // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two
                // or three following bytes. For E4 B8 AD that is 4, then 0x138, then 0x4E2D, which
                // is 中.
                c = lead & (0x3F >> extra);
                for (int i = 0; i < extra; ++i)
                    c = (c << 6) | (p[i] & 0x3F);
                p += extra;
            } else {
                // Only the lead has been consumed here, so the next byte is tried as a new start.
                // A cut E4 B8 becomes U+DCE4 and U+DCB8, two separate units.
                c = 0xDC00 + lead;
            }
        }
        for (char32_t f : referenceFold(c))
            out.push_back(f);
    }
    return out;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

int order(const std::vector<char32_t> &l, const std::vector<char32_t> &r)
{
    // Vectors compare by code point, and a text that is a prefix of the other sorts first.
    return l == r ? 0 : l < r ? -1 : 1;
}

int referenceCompare(const std::string &a, const std::string &b)
{
    return order(referenceFoldedText(a), referenceFoldedText(b));
}

int compare(const std::string &a, const std::string &b)
{
    // Only the sign of the result carries meaning, so it is reduced to -1, 0 or 1 to be comparable
    // with order().
    return sign(CaseFolding::compare(a.data(), a.size(), b.data(), b.size()));
}

std::string utf8(char32_t c)
{
    std::string out;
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
        // Reached from the BMP test through the neighbour of U+FFFF: 0x10000 becomes F0 90 80 80.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(CaseFoldingReference, EveryCodePointFoldsAsIcuFoldsIt)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // fold writes into a caller's array and returns the count, which must not exceed three.
        // The loop includes the surrogates, which both sides have to return unchanged.
        char32_t out[3];
        const int count = CaseFolding::fold(c, out);
        const std::vector<char32_t> expected = referenceFold(c);
        ASSERT_EQ(std::vector<char32_t>(out, out + count), expected) << "U+" << std::hex << unsigned(c);
    }
}

// Each code point between shared text, against its neighbours and the ASCII
// letters that full folding can turn it into.
TEST(CaseFoldingReference, EveryBmpCodePointComparesAsTheReference)
{
    const std::string prefix = "N新 ", suffix = "x";
    // Each replaces the code point under test. The empty one removes it, "SS" must equal ß, "k"
    // must equal the Kelvin sign, and the last is a sequence cut short just before the suffix.
    const std::string others[] = {"", "SS", "k", "I", "\xE4\xB8"};
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string a = prefix + utf8(c) + suffix;
        // The second variant differs only in the case of the suffix, so it must compare equal.
        // That catches a comparison that loses its place after the code point in the middle.
        std::vector<std::string> variants{prefix + utf8(c + 1) + suffix, prefix + utf8(c) + "X"};
        for (const std::string &other : others)
            variants.push_back(prefix + other + suffix);
        const std::vector<char32_t> folded = referenceFoldedText(a);
        for (const std::string &b : variants) {
            const int expected = order(folded, referenceFoldedText(b));
            ASSERT_EQ(compare(a, b), expected) << a << " / " << b;
            ASSERT_EQ(compare(b, a), -expected) << b << " / " << a;
        }
    }
}

// Random texts made of pieces where shortcuts go wrong: folds to several code
// points or to ASCII, broken and cut sequences, long shared prefixes.
TEST(CaseFoldingReference, MixedAndBrokenTextsCompareAsTheReference)
{
    // Pieces may join into something new: "\xE4\xB8" followed by "\x80" is the valid 一, and "i"
    // followed by "\xCC\x87" equals the folded İ. Since the shared part can end inside a sequence,
    // a shortcut that skips equal bytes can't assume that it stops at a character boundary.
    const std::string pieces[] = {
        "a", "A", "s", "S", "ss", "k", "K", "i", "I", "f", "ff", " ", "_", "[", "~",
        "ß", "ẞ", "ſ", "K", "ﬀ", "ﬃ", "ΐ", "ΐ", "Σ", "σ", "ς", "İ", "\xCC\x87", "é", "É", "e\xCC\x81",
        "Ａ", "ａ", "Ω", "ω", "Ꭰ", "ꭰ", "𐐀", "𐐨", "😀", "中", "国", "가",
        "\xE4\xB8", "\xE4", "\x80", "\xBF", "\xC0\x80", "\xF5\x80", "\xFF", "\xF0\x9F\x98", "\xED\xA0\x80",
        "央行宣布下调存款准备金率 释放长期资金 ", "https://finance.news.example/2026/12/22/",
    };
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20261225);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), count(0, 5);
    const auto text = [&] {
        std::string out;
        for (std::size_t n = count(random); n > 0; --n)
            out += pieces[piece(random)];
        return out;
    };
    for (int i = 0; i < 50000; ++i) {
        const std::string shared = text();
        const std::string a = shared + text(), b = shared + text();
        ASSERT_EQ(compare(a, b), referenceCompare(a, b)) << a << " / " << b;
        ASSERT_EQ(compare(b, a), -compare(a, b)) << a << " / " << b;
    }
}

// SQLite's own NOCASE: the shorter common part without ASCII case, then length.
int sqliteNocase(const std::string &a, const std::string &b)
{
    const int shorter = int(a.size() < b.size() ? a.size() : b.size());
    // sqlite3_strnicmp stops at a zero byte, so the texts compared here are built from bytes 1 to
    // 0x7F.
    const int c = sqlite3_strnicmp(a.data(), b.data(), shorter);
    return sign(c ? c : int(a.size()) - int(b.size()));
}

TEST(CaseFoldingReference, AsciiComparesAsSqlitesNocase)
{
    for (int l = 1; l < 0x80; ++l)
        for (int r = 1; r < 0x80; ++r)
            for (const char *tail : {"", "x"}) {
                // Every pair of non-zero ASCII bytes meets after a prefix that differs only in
                // case. Folding must go to lower case: 'A' sorts after '[' because 0x61 is above
                // 0x5B, while upper case would reverse them. With the tail, equal letters leave
                // the longer text last.
                const std::string a = std::string("Ab1") + char(l) + tail, b = std::string("aB1") + char(r);
                ASSERT_EQ(compare(a, b), sqliteNocase(a, b)) << a << " / " << b;
            }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(1, 0x7F), length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string a, b;
        for (int n = length(random); n > 0; --n)
            a += char(byte(random));
        // Starts b as a prefix of a, from empty to the whole text, then adds up to three bytes.
        // Independent texts would mostly differ at once and seldom reach the length rule. The + 1
        // also keeps the modulo valid when a is empty.
        b = a.substr(0, std::size_t(length(random)) % (a.size() + 1));
        for (int n = length(random) % 4; n > 0; --n)
            b += char(byte(random));
        ASSERT_EQ(compare(a, b), sqliteNocase(a, b)) << a << " / " << b;
    }
}

} // namespace
