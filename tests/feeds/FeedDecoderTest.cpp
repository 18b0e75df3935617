/*
 * Checks how FeedDecoder picks an encoding for a feed's bytes and what text it makes of them. The
 * order of evidence under test is a byte-order mark, then the XML declaration, then the HTTP
 * charset, then detection from the bytes; a declaration or charset that the bytes contradict, or
 * that names no usable encoding, is passed over. detectEncoding is checked for the canonical name
 * and decode for the resulting text, over fixture files on disk and over byte strings built here.
 * The last tests feed in damaged input, where the text must hold U+FFFD and decoding must carry
 * on.
 */
#include "feeds/FeedDecoder.h"
#include "feeds/FeedReader.h"

#include <QFile>

#include "support/HostileFeeds.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

using hyt::FeedDecoder;
using namespace Qt::StringLiterals;


namespace {

// The length is passed on because some inputs contain NUL bytes; a QByteArray built from the
// pointer alone would stop at the first one.
QByteArray bytesOf(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray fixture(const char *file)
{
    // HYT_FIXTURES_DIR has to be defined as a string literal by the build, since it is joined to
    // the literal after it.
    QFile f(QStringLiteral(HYT_FIXTURES_DIR "/encodings/") + QLatin1String(file));
    // ADD_FAILURE marks the test as failed but does not leave the function. Reading the unopened
    // file then gives no bytes, so the caller goes on with an empty array and its own checks fail
    // too.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << file;
    return f.readAll();
}

// The text every fixture holds, as written by tests/fixtures/encodings/generate.sh.
QString feedText(const char16_t *prolog, const char16_t *title)
{
    // The prolog brings its own newline, or is empty for a fixture without a declaration. The
    // final newline belongs to the fixture text, so the comparison is exact to the last character.
    return QString::fromUtf16(prolog) + u"<rss version=\"2.0\"><channel><title>"_s
        + QString::fromUtf16(title) + u"</title></channel></rss>\n"_s;
}

// Two titles are needed because Big5 has no codes for simplified forms such as 闻; the Big5
// fixtures hold the traditional text.
constexpr char16_t simplified[] = u"中文新闻标题：经济增长";
constexpr char16_t traditional[] = u"中文新聞標題：經濟成長";

// One row of the table: the file to read, the charset the server is taken to have sent ("" for
// none), and the expected encoding and text. A file may appear in several rows with different
// charsets, as gbk.xml does.
struct FixtureCase {
    const char *name;
    const char *file;
    const char *httpCharset;
    const char *encoding;
    const char16_t *prolog;
    const char16_t *title;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixtureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.name;
}

class FeedDecoderFixture : public testing::TestWithParam<FixtureCase> {};

// The name and the text are checked apart: a right name with wrong text points to the conversion,
// a wrong name to the choice of encoding.
TEST_P(FeedDecoderFixture, DecodesRealEncodedBytes)
{
    const FixtureCase &c = GetParam();
    const QByteArray bytes = fixture(c.file);
    const QByteArray http = c.httpCharset;
    EXPECT_EQ(FeedDecoder::detectEncoding(bytes, http), QByteArray(c.encoding));
    EXPECT_EQ(FeedDecoder::decode(bytes, http), feedText(c.prolog, c.title));
}

// The GB18030-only 𠮷 (four bytes) and GBK's one-byte € show which decoder really ran.
const FixtureCase fixtureCases[] = {
    {"GbkDeclared", "gbk.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"GBK\"?>\n", u"中文新闻标题：经济增长€"},
    {"Gb2312Declared", "gb2312.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"GB2312\"?>\n", simplified},
    {"Gb18030Declared", "gb18030.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"gb18030\"?>\n", u"中文新闻标题：经济增长：𠮷€"},
    {"GbkDeclaredOnGb18030Bytes", "gbk-labelled-gb18030.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"gbk\"?>\n", u"中文新闻标题：经济增长：𠮷"},
    {"Big5Declared", "big5.xml", "", "Big5",
     u"<?xml version=\"1.0\" encoding=\"big5\"?>\n", traditional},
    {"ShiftJisDeclared", "shift_jis.xml", "", "Shift_JIS",
     u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n", u"日本語のニュース"},
    {"Windows1252Declared", "windows-1252.xml", "", "windows-1252",
     u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", u"Café à 5 €"},
    {"Utf8Undeclared", "utf8-undeclared.xml", "", "UTF-8", u"", simplified},
    {"Utf8BomWinsOverDeclaration", "utf8-bom-declared-gbk.xml", "", "UTF-8",
     u"<?xml version=\"1.0\" encoding=\"GBK\"?>\n", simplified},
    {"Utf16LeBom", "utf16le-bom.xml", "", "UTF-16LE",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", traditional},
    {"Utf16BeBom", "utf16be-bom.xml", "", "UTF-16BE",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", traditional},
    {"Utf16BomWinsOverHttp", "utf16le-bom.xml", "GBK", "UTF-16LE",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", traditional},
    {"Utf16LeWithoutBom", "utf16le-nobom.xml", "", "UTF-16LE",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", simplified},
    {"Utf16BeWithoutBom", "utf16be-nobom.xml", "", "UTF-16BE",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", simplified},
    {"Utf32LeBom", "utf32le-bom.xml", "", "UTF-32LE",
     u"<?xml version=\"1.0\" encoding=\"UTF-32\"?>\n", traditional},
    {"Utf32BeBom", "utf32be-bom.xml", "", "UTF-32BE", u"", traditional},
    {"Utf32LeWithoutBom", "utf32le-nobom.xml", "", "UTF-32LE",
     u"<?xml version=\"1.0\" encoding=\"UTF-32\"?>\n", u"中文新闻标题：经济增长：𠮷"},
    {"Utf32BeWithoutBom", "utf32be-nobom.xml", "GBK", "UTF-32BE", u"", u"中文新闻标题：经济增长：𠮷"},
    {"HttpCharsetWithoutDeclaration", "big5-undeclared.xml", "big5", "Big5", u"", traditional},
    {"QuotedHttpCharset", "big5-undeclared.xml", " \"Big5\" ", "Big5", u"", traditional},
    {"DeclarationWinsOverHttp", "gbk.xml", "Big5", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"GBK\"?>\n", u"中文新闻标题：经济增长€"},
    {"UndeclaredGbkIsGb18030", "gbk-undeclared.xml", "", "GB18030", u"", simplified},
    {"UnknownDeclarationOnUtf8", "unknown-utf8.xml", "", "UTF-8",
     u"<?xml version=\"1.0\" encoding=\"x-no-such-charset\"?>\n", simplified},
    {"UnknownDeclarationOnGbk", "unknown-gbk.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"x-no-such-charset\"?>\n", simplified},
    {"UnknownDeclarationDefersToHttp", "unknown-big5.xml", "big5", "Big5",
     u"<?xml version=\"1.0\" encoding=\"x-no-such-charset\"?>\n", traditional},
    {"Utf16DeclaredOnGbkBytes", "utf16-declared-gbk.xml", "", "GB18030",
     u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", simplified},
    {"Utf16HttpCharsetOnGbkBytes", "gbk-undeclared.xml", "utf-16", "GB18030", u"", simplified},
};

// The case name becomes part of the test's name, so each must be unique and use just letters,
// digits and underscores. The table has to be defined above this line.
INSTANTIATE_TEST_SUITE_P(Encodings, FeedDecoderFixture, testing::ValuesIn(fixtureCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Well-formed in UTF-32, with a byte-order mark or without: a feed like any other.
TEST(FeedDecoderUtf32, Utf32FeedsAreReadAsFeeds)
{
    // These go through FeedReader as well, so the XML parser must accept the decoded text even
    // where the declaration still says UTF-32.
    for (const char *file : {"utf32le-bom.xml", "utf32be-bom.xml", "utf32le-nobom.xml", "utf32be-nobom.xml"}) {
        SCOPED_TRACE(file);
        const std::optional<hyt::RssDocument> document = hyt::FeedReader::readBytes(fixture(file));
        ASSERT_TRUE(document.has_value());
        // Only the start is compared because the titles differ from the fourth character on: two
        // files hold the traditional 聞 and two the simplified 闻.
        EXPECT_TRUE(document->channelTitle.startsWith(u"中文新"));
    }
}

// Bytes, the charset they were sent with, and the encoding they are read in.
struct CharsetCase {
    // Shown through SCOPED_TRACE, so a failure inside the loop tells which row it came from.
    const char *name;
    // Owned bytes and not a pointer, since some rows are joined from a declaration and a body on
    // the spot.
    QByteArray bytes;
    const char *httpCharset;
    const char *encoding;
};

// Servers send a default charset whatever the document holds: one that the
// bytes plainly contradict gives way to detection.
TEST(FeedDecoderHttpCharset, ContradictedByTheBytesGivesWayToDetection)
{
    // Both feeds hold the same text in different encodings, so this one string is the expected
    // result for the GBK bytes and for the UTF-8 bytes.
    const QString chinese = QString::fromUtf8(hyt::test::undeclaredUtf8Feed());
    const QByteArray gbk = hyt::test::undeclaredGbkFeed();
    const QByteArray utf8 = hyt::test::undeclaredUtf8Feed();
    // Bytes below 0x80 alone read the same in UTF-8 and Big5, so they cannot speak against either
    // charset.
    const QByteArray ascii = "<rss><channel><title>plain</title></channel></rss>";
    const CharsetCase cases[] = {
        {"GbkSentAsUtf8", gbk, "utf-8", "GB18030"},
        {"Utf8SentAsGbk", utf8, "gbk", "UTF-8"},
        {"Utf8SentAsGb2312", utf8, "GB2312", "UTF-8"},
        {"Utf8SentAsBig5", utf8, "big5", "UTF-8"},
        {"GbkSentAsGbk", gbk, "gbk", "GB18030"},
        {"Utf8SentAsUtf8", utf8, "utf-8", "UTF-8"},
        // Nothing multi-byte: nothing contradicts the charset.
        {"AsciiSentAsBig5", ascii, "big5", "Big5"},
        {"AsciiSentAsUtf8", ascii, "utf-8", "UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedDecoder::detectEncoding(c.bytes, c.httpCharset), QByteArray(c.encoding));
        // The ASCII row is recognised by comparing its contents; the other rows must all give the
        // Chinese text, whichever charset was sent.
        EXPECT_EQ(FeedDecoder::decode(c.bytes, c.httpCharset), c.bytes == ascii ? QString::fromLatin1(ascii) : chinese);
    }
}

// Generators write the declaration from a template whatever they encode: one
// the bytes plainly contradict gives way to the HTTP charset (held to the same
// check), then to detection. A declaration the bytes bear out outranks the charset.
TEST(FeedDecoderDeclaration, ContradictedByTheBytesGivesWayLikeTheHttpCharset)
{
    // Puts a declaration in front of a body that has none, so the label and the real encoding can
    // be paired freely. No newline is added, which the exact comparisons further down count on.
    const auto declared = [](const char *encoding, const QByteArray &body) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>" + body;
    };
    const QByteArray gbk = hyt::test::undeclaredGbkFeed();
    const QByteArray utf8 = hyt::test::undeclaredUtf8Feed();
    const QByteArray big5 = "<rss><channel><title>\xA4\xA4\xA4\xE5</title></channel></rss>";   // 中文 in Big5
    // E4 B8 are the first two bytes of a three-byte UTF-8 character; the closing tag follows where
    // the third should be.
    const QByteArray cut = hyt::test::undeclaredUtf8Feed("中文新闻标题\xE4\xB8");
    // The rows fall into three groups: a declaration the bytes contradict, one they bear out, and
    // UTF-8 with a single damaged character. In Utf8DeclaredOnBig5SentAsBig5 the declaration falls
    // and the charset takes over; in Big5DeclaredOnUtf8SentAsGbk both fall and detection gives
    // UTF-8.
    const CharsetCase cases[] = {
        {"Utf8DeclaredOnGbk", declared("utf-8", gbk), "", "GB18030"},
        {"Utf8DeclaredOnGbkSentAsUtf8", declared("UTF-8", gbk), "utf-8", "GB18030"},
        {"Utf8DeclaredOnBig5SentAsBig5", declared("utf-8", big5), "big5", "Big5"},
        {"GbkDeclaredOnUtf8", declared("gbk", utf8), "", "UTF-8"},
        {"GbkDeclaredOnUtf8SentAsUtf8", declared("gbk", utf8), "utf-8", "UTF-8"},
        {"Big5DeclaredOnUtf8SentAsGbk", declared("big5", utf8), "gbk", "UTF-8"},
        // Borne out by the bytes: the declaration keeps its rank over the charset.
        {"GbkDeclaredOnGbkSentAsUtf8", declared("gbk", gbk), "utf-8", "GB18030"},
        {"Utf8DeclaredOnUtf8SentAsGbk", declared("utf-8", utf8), "gbk", "UTF-8"},
        {"Big5DeclaredOnBig5SentAsGbk", declared("big5", big5), "gbk", "Big5"},
        {"Big5DeclaredOnGbk", declared("big5", gbk), "", "Big5"},
        // A title cut in the middle of a character does not make a UTF-8 document GBK.
        {"Utf8DeclaredOnUtf8WithACutCharacter", declared("utf-8", cut), "", "UTF-8"},
        {"Utf8DeclaredOnUtf8WithACutCharacterSentAsGbk", declared("utf-8", cut), "gbk", "UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedDecoder::detectEncoding(c.bytes, c.httpCharset), QByteArray(c.encoding));
    }
    // What the titles become, not only the name.
    const QString chinese = QString::fromUtf8(utf8);
    // Decoding leaves the declaration in the text as it was written, even a wrong one, so the
    // expected string is that declaration followed by the decoded body.
    EXPECT_EQ(FeedDecoder::decode(declared("utf-8", gbk)), QString::fromLatin1(declared("utf-8", {})) + chinese);
    // Declaration and charset agree on gbk here and are both wrong: agreement between the two does
    // not outweigh the bytes.
    EXPECT_EQ(FeedDecoder::decode(declared("gbk", utf8), "gbk"), QString::fromLatin1(declared("gbk", {})) + chinese);
    EXPECT_TRUE(FeedDecoder::decode(declared("utf-8", big5), "big5").contains(u"中文"_s));
    // The two stranded bytes become one U+FFFD, and the "<" after them survives, so the closing
    // tag and the XML structure stay intact.
    EXPECT_TRUE(FeedDecoder::decode(declared("utf-8", cut)).contains(u"<title>中文新闻标题\uFFFD</title>"_s));
}

// How the declaration is found: only at the very start, in either quote style.
TEST(FeedDecoderDeclaration, IsReadOnlyFromTheLeadingXmlDeclaration)
{
    // The documents are pure ASCII, so "UTF-8" in the second column means that no declaration was
    // found and detection had its say. White space before the declaration is allowed, a comment is
    // not. In the row with encoding="big5> the quote never closes, so the value is ignored.
    const struct {
        std::string_view document;
        const char *encoding;
    } cases[] = {
        {"<?xml version='1.0' encoding='big5'?><rss/>", "Big5"},
        {" \r\n\t<?xml version=\"1.0\" encoding = \"big5\" ?><rss/>", "Big5"},
        {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"big5\"?><rss/>", "Big5"},
        {"<?xml version=\"1.0\"?><rss encoding=\"big5\"/>", "UTF-8"},
        {"<!-- c --><?xml version=\"1.0\" encoding=\"big5\"?><rss/>", "UTF-8"},
        {"<?xml-stylesheet href=\"a.xsl\" encoding=\"big5\"?><rss/>", "UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"big5><rss/>", "UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"\"?><rss/>", "UTF-8"},
    };
    for (const auto &c : cases) {
        // The document is printed on failure, since these rows have no names.
        EXPECT_EQ(FeedDecoder::detectEncoding(bytesOf(c.document)), QByteArray(c.encoding))
            << c.document;
    }
}

TEST(FeedDecoderDeclaration, NamesAreCanonical)
{
    // Labels for GBK and its relatives map to GB18030, a superset that also reads the four-byte
    // characters. A label that is refused leaves the ASCII document to detection, which gives
    // UTF-8.
    const struct {
        const char *label;
        const char *encoding;
    } cases[] = {
        {"utf8", "UTF-8"},
        {"UTF-8", "UTF-8"},
        {"iso-8859-1", "ISO-8859-1"},
        {"latin1", "ISO-8859-1"},
        {"windows-1252", "windows-1252"},
        {"shift_jis", "Shift_JIS"},
        {"big5", "Big5"},
        {"x-big5", "Big5"},
        {"GB2312", "GB18030"},
        {"gbk", "GB18030"},
        {"CP936", "GB18030"},
        {"x-gbk", "GB18030"},
        {"EUC-CN", "GB18030"},
        {"GB_2312-80", "GB18030"},
        {"csGB2312", "GB18030"},
        {"windows-936", "GB18030"},
        {"gb18030", "GB18030"},
        // Multi-byte units or EBCDIC cannot have written this ASCII declaration.
        {"UTF-16", "UTF-8"},
        {"UTF-16LE", "UTF-8"},
        {"UTF-32", "UTF-8"},
        {"IBM037", "UTF-8"},
        // Converter options are not encoding names.
        {"ISO-8859-1,swaplfnl", "UTF-8"},
    };
    for (const auto &c : cases) {
        const QByteArray document = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"")
            + c.label + QByteArrayLiteral("\"?><rss/>");
        EXPECT_EQ(FeedDecoder::detectEncoding(document), QByteArray(c.encoding)) << c.label;
        // The same label sent as the HTTP charset, on a document without a declaration, must give
        // the same name, so both sources go by the same rules.
        EXPECT_EQ(FeedDecoder::detectEncoding(QByteArrayLiteral("<rss/>"), c.label),
                  QByteArray(c.encoding))
            << "HTTP " << c.label;
    }
}

// Bad, truncated or odd-length bytes become U+FFFD and decoding goes on.
TEST(FeedDecoderMalformed, BadBytesBecomeReplacementCharacters)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NUL bytes, and the split literals stop a hex escape from
    // swallowing the letter after it. In the third row FF FE is the mark, 41 00 gives "A", and the
    // lone 42 is half a unit and gives U+FFFD.
    const struct {
        std::string_view bytes;
        const char16_t *text;
    } cases[] = {
        {""sv, u""},
        {"\xEF\xBB\xBF"sv, u""},
        {"\xFF\xFE" "A\0B"sv, u"A\uFFFD"},
        {"\xFE\xFF" "\0A\0"sv, u"A\uFFFD"},
        {"<\0?\0x"sv, u"<?\uFFFD"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>a\xFF" "b"sv,
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>a\uFFFDb"},
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>\xD6\xD0\xD6"sv,
         u"<?xml version=\"1.0\" encoding=\"gbk\"?>中\uFFFD"},
        {"<?xml version=\"1.0\" encoding=\"big5\"?>\xA4\xA4\xA4"sv,
         u"<?xml version=\"1.0\" encoding=\"big5\"?>中\uFFFD"},
        // ICU's own substitution would give U+001A here.
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>a\xFD" "b"sv,
         u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>a\uFFFDb"},
        {"a\xFF" "b"sv, u"a\uFFFDb"},
        {"\x80"sv, u"€"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = bytesOf(c.bytes);
        // Failing input is printed as hex, because damaged bytes would not show up legibly as
        // text.
        EXPECT_EQ(FeedDecoder::decode(bytes), QString::fromUtf16(c.text)) << bytes.toHex(' ').constData();
    }
}

TEST(FeedDecoderMalformed, EveryConverterSubstitutesWithReplacementCharacter)
{
    using namespace std::string_view_literals;
    // Each label is passed as the HTTP charset with each input, 14 times 9 or 126 pairs. Some
    // pairs may be read in another encoding than the label names; the check holds for whichever
    // one is used.
    const char *labels[] = {"UTF-8",     "UTF-16",      "UTF-32",    "GB18030",    "Big5",
                            "Shift_JIS", "EUC-KR",      "EUC-JP",    "ISO-2022-JP", "UTF-7",
                            "HZ-GB-2312", "Big5-HKSCS", "KOI8-R",    "IBM037"};
    // The inputs are invalid or break off early: E4 B8 lacks its third UTF-8 byte, 95 34 B2 the
    // fourth byte of a GB18030 character, and ESC $ B, +Ze and ~{ open a shifted mode in
    // ISO-2022-JP, UTF-7 and HZ that never closes.
    const std::string_view inputs[] = {"\xFF"sv, "\x81"sv, "\xFD\xFE"sv, "\xE4\xB8"sv,
                                       "\x95\x34\xB2"sv, "\x1B$B"sv, "+Ze"sv, "~{"sv, "\0"sv};
    for (const char *label : labels) {
        for (const std::string_view input : inputs) {
            const QString text = FeedDecoder::decode(bytesOf(input), label);
            // No input contains the byte 1A, so U+001A in the text points to a converter's own
            // substitution. The exact text is left open, since it differs between encodings.
            EXPECT_FALSE(text.contains(QChar(0x1A)))
                << label << ' ' << bytesOf(input).toHex(' ').constData();
        }
    }
}

} // namespace
