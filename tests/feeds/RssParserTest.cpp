/*
 * Hands small XML documents to RssParser::parse and compares the optional RssDocument it returns
 * with the expected channel title and items. One table drives a parameterized test over
 * well-formed feeds, while the other tests build their input in code, often exactly at a bound and
 * one step past it. Helpers make the XML and the expected items, and share nothing between tests.
 * An empty optional means the document was refused as a whole, so tests that look at the content
 * first assert that there is a value.
 */
#include "feeds/RssParser.h"

#include "feeds/BoundedXmlReader.h"
#include "support/HostileFeeds.h"

#include <QString>

#include "support/QtPrinters.h"
#include "support/RssItemPrinter.h"

#include <gtest/gtest.h>

#include <ostream>


using namespace Qt::StringLiterals;

namespace hyt {

namespace {

struct FeedCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores, as GoogleTest requires.
    const char *name;
    const char *xml;
    std::optional<const char *> channelTitle; // nullopt: no channel title
    // Expected items in the order the parser returns them; the comparison is of whole lists, so a
    // surplus item fails as much as a missing one.
    QList<RssItem> items;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FeedCase. A failing case is then reported by its name and not as a dump of the struct.
void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Expected item with no link and no date. A null QString equals an empty one, so titled("") also
// stands for an item whose title element is absent, not only for one whose title is empty.
RssItem titled(const char *title, const char *author = "")
{
    // The values are positional: title, link, pubDate, author. Reordering the members of RssItem
    // would silently shift the expectations.
    return {QString::fromUtf8(title), {}, {}, QString::fromUtf8(author)};
}

// Some expected values follow from XML rules. In TextContentVerbatim "\r\n\t a \n" comes back as
// "\n\t a \n", since XML turns CRLF into LF, and a<b>b<i>c</i></b>d gives "abcd", since text of
// nested elements is joined while comments and processing instructions drop out. In
// NestedItemsInDocumentOrder "outer" precedes "inner": items are ordered by their start tags,
// although the inner one is finished first. In the last case &ext; names an external file and must
// contribute no text, while the two internal entities are expanded.
const FeedCase kFeeds[] = {
    {"AllFields",
     "<rss version='2.0'><channel><title>C</title><item>"
     "<title>T</title><link>http://e.test/1</link><pubDate>Mon, 01 Jan 2024 08:00:00 +0800</pubDate>"
     "<author>a@e.test</author></item></channel></rss>",
     "C",
     {{u"T"_s, u"http://e.test/1"_s, u"Mon, 01 Jan 2024 08:00:00 +0800"_s, u"a@e.test"_s}}},
    {"NoAuthorAnywhere",
     "<rss><channel><title>C</title><item><title>1</title></item><item><title>2</title></item>"
     "</channel></rss>",
     "C", {titled("1"), titled("2")}},
    {"MiddleItemLacksAuthor",
     "<rss><channel><item><author>x</author><title>1</title></item>"
     "<item><title>2</title></item><item><title>3</title><author>z</author></item></channel></rss>",
     std::nullopt, {titled("1", "x"), titled("2"), titled("3", "z")}},
    {"FirstFieldWinsEvenIfEmpty",
     "<rss><channel><item><title/><title>second</title><author>a</author><author>b</author>"
     "</item></channel></rss>",
     std::nullopt, {titled("", "a")}},
    {"OnlyDirectChildrenAreFields",
     "<rss><channel><item><source><title>deep</title></source><author>a</author></item>"
     "<item><x><author>deep</author></x></item></channel></rss>",
     std::nullopt, {titled("", "a"), titled("")}},
    {"TextContentVerbatim",
     "<rss><channel><title>\n  Chan \n</title><item>"
     "<title>It's <![CDATA[<b>&nbsp;</b>]]> \"q\"</title>"
     "<link>a<b>b<i>c</i></b><!-- skipped -->d<?pi skipped?></link>"
     "<pubDate>&amp;&lt;&gt;&apos;&#20013;&#x6587;</pubDate>"
     "<author>\r\n\t a \n</author></item></channel></rss>",
     "\n  Chan \n",
     {{u"It's <b>&nbsp;</b> \"q\""_s, u"abcd"_s, u"&<>'中文"_s, u"\n\t a \n"_s}}},
    {"ZeroItems", "<rss><channel><title>Only</title></channel></rss>", "Only", {}},
    {"NoChannelTitle", "<rss><channel><item><title>i</title></item></channel></rss>",
     std::nullopt, {titled("i")}},
    {"EmptyChannelTitleStillExists", "<rss><channel><title/></channel></rss>", "", {}},
    {"ChannelTitleAfterItems",
     "<rss><channel><item><title>i</title></item><title>late</title></channel></rss>",
     "late", {titled("i")}},
    {"ChannelIsRoot", "<channel><title>C</title><item><title>i</title></item></channel>", "C",
     {titled("i")}},
    {"ChannelsAtAnyDepthInDocumentOrder",
     "<a><b><channel><title>first</title><item><title>1</title></item></channel></b>"
     "<channel><title>second</title><item><title>2</title></item></channel></a>",
     "first", {titled("1"), titled("2")}},
    {"NestedItemsInDocumentOrder",
     "<rss><channel><item><extra><channel><item><title>inner</title></item></channel></extra>"
     "<title>outer</title></item></channel></rss>",
     std::nullopt, {titled("outer"), titled("inner")}},
    {"ItemOutsideChannelIgnored",
     "<rss><item><title>stray</title></item><channel><x><item><title>deep</title></item></x>"
     "</channel></rss>",
     std::nullopt, {}},
    {"DefaultNamespaceNeverMatches",
     "<rss xmlns='http://e.test/ns'><channel><title>C</title><item><title>i</title></item>"
     "</channel></rss>",
     std::nullopt, {}},
    {"PrefixedElementsNeverMatch",
     "<rss xmlns:x='http://e.test/x' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
     "<x:channel><item><title>a</title></item></x:channel>"
     "<channel><x:title>no</x:title><x:item><title>b</title></x:item>"
     "<item><dc:creator>d</dc:creator><x:title>no</x:title><title xmlns='http://e.test/y'>no</title>"
     "<author>c</author></item></channel></rss>",
     std::nullopt, {titled("", "c")}},
    {"RdfItemsAreChannelSiblings",
     "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
     " xmlns='http://purl.org/rss/1.0/'><channel rdf:about='x'><title>C</title></channel>"
     "<item rdf:about='y'><title>i</title></item></rdf:RDF>",
     std::nullopt, {}},
    {"RdfWithoutNamespaceStillSiblings",
     "<RDF><channel><title>C</title></channel><item><title>i</title></item></RDF>", "C", {}},
    {"DoctypeAndDeclaredEntities",
     "<?xml version='1.0'?><!DOCTYPE rss SYSTEM 'http://e.test/rss.dtd' ["
     "<!ENTITY nbsp '&#160;'><!ENTITY site 'E&amp;Co'><!ENTITY ext SYSTEM 'file:///etc/passwd'>]>"
     "<rss><channel><title>&site;</title><item><title>a&nbsp;b&ext;</title></item></channel></rss>",
     "E&Co", {titled("a\u00a0b")}},
};

// Holds no state of its own; it only ties the table's parameter type to the test below.
class RssParserFeeds : public ::testing::TestWithParam<FeedCase> {};

TEST_P(RssParserFeeds, ReadsChannelTitleAndItems)
{
    const FeedCase &c = GetParam();
    // The table holds UTF-8 bytes, and the parser takes text that is already decoded, so the
    // conversion belongs here.
    const std::optional<RssDocument> doc = RssParser::parse(QString::fromUtf8(c.xml));
    // Stops the case here on a refused document, because the lines below dereference the optional.
    ASSERT_TRUE(doc.has_value());
    // The flag is checked apart from the text because a missing title and an empty one both
    // compare equal to "". With <title/> the flag is true, and with no title element it is false.
    EXPECT_EQ(doc->hasChannelTitle, c.channelTitle.has_value());
    EXPECT_EQ(doc->channelTitle, QString::fromUtf8(c.channelTitle.value_or("")));
    EXPECT_EQ(doc->items, c.items);
}

// Without this name generator the cases would be numbered, and a failure or a test filter could
// not refer to them by name.
INSTANTIATE_TEST_SUITE_P(Table, RssParserFeeds, ::testing::ValuesIn(kFeeds),
                         [](const auto &info) { return std::string(info.param.name); });

// The text was decoded before it got here; whatever the declaration names must
// neither re-decode it nor reject it, and only the declaration is touched.
TEST(RssParserEncoding, DeclaredEncodingIsIgnored)
{
    // The names run from real codecs to one that does not exist and to "gb 2312", which is not
    // even a legal encoding name. All must pass, whereas an encoding value without quotes is an
    // XML error and appears among the broken documents further down.
    const char *const declarations[] = {
        R"(<?xml version="1.0" encoding="gb2312"?>)",
        R"(<?xml version='1.0' encoding='GBK' standalone='yes'?>)",
        R"(<?xml version="1.0" encoding="ISO-8859-1"?>)",
        R"(<?xml version="1.0" encoding="UTF-16"?>)",
        R"(<?xml version="1.0" encoding="x-no-such-codec"?>)",
        R"(<?xml version="1.0" encoding="gb 2312"?>)",
        "\xEF\xBB\xBF<?xml version=\"1.0\"\n\tencoding = \"gb2312\" ?>",
        "\r\n\n  <?xml version=\"1.0\" encoding=\"gbk\"?>",   // blank lines a script printed first
    };
    for (const char *declaration : declarations) {
        SCOPED_TRACE(declaration);
        // The body repeats encoding="gb2312" in the title text and, with single quotes, in an
        // attribute. If the handling of the declaration reached into the body, the title would
        // come back changed. The Chinese text would come back garbled if the declared codec were
        // applied.
        const QString xml = QString::fromUtf8(declaration)
            + u"<rss><channel encoding='gb2312'><title>中文 encoding=\"gb2312\"</title>"
              u"<item><title>标题</title></item></channel></rss>"_s;
        const std::optional<RssDocument> doc = RssParser::parse(xml);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->channelTitle, u"中文 encoding=\"gb2312\""_s);
        EXPECT_EQ(doc->items, QList<RssItem>{titled("标题")});
    }
}

// Nothing partial: a document that breaks after complete items still yields nothing.
TEST(RssParserMalformed, AnyXmlErrorGivesNothing)
{
    // Each entry breaks one rule: no root element, a missing end tag, a second root, mismatched
    // tags, an undeclared entity, a bare ampersand, an undeclared prefix, a repeated attribute, an
    // unquoted encoding. &nbsp; is fine in the table above only because that document declares it.
    // The fourth entry holds a finished item, but its channel never closes, so even that item must
    // not be returned.
    const char *const broken[] = {
        "",
        "  \n ",
        "not xml at all",
        "<rss><channel><item><title>1</title></item>",
        "<rss><channel><item><title>1</title></item></channel></rss><rss/>",
        "<rss><channel><item><title>1</title></item><item><title>2</titel></item></channel></rss>",
        "<rss><channel><item><title>a&nbsp;b</title></item></channel></rss>",
        "<rss><channel><item><title>a & b</title></item></channel></rss>",
        "<rss><channel><item><dc:creator>x</dc:creator></item></channel></rss>",
        "<rss><channel><item><title a='1' a='2'>x</title></item></channel></rss>",
        "<?xml version=\"1.0\" encoding=gb2312?><rss/>",
    };
    for (const char *xml : broken) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(RssParser::parse(QString::fromUtf8(xml)).has_value());
    }
}

// Sums the lengths of the channel title and the four fields of each item, in UTF-16 units, so an
// expansion is counted whichever field it lands in.
qsizetype textSize(const RssDocument &doc)
{
    qsizetype size = doc.channelTitle.size();
    for (const RssItem &item : doc.items)
        size += item.title.size() + item.link.size() + item.pubDate.size() + item.author.size();
    return size;
}

// Both shapes of entity bomb must come back small: nested entities (each level
// multiplies) and one large entity referenced many times (each reference adds).
TEST(RssParserEntities, ExpansionStaysBounded)
{
    // l0 is three characters long and each further level refers ten times to the one below. &l9;
    // would therefore grow to 3 × 10^9 characters from a few hundred characters of input.
    QString nested = u"<!DOCTYPE rss [<!ENTITY l0 'lol'>"_s;
    for (int level = 1; level <= 9; ++level)
        nested += u"<!ENTITY l%1 '%2'>"_s.arg(level).arg(u"&l%1;"_s.arg(level - 1).repeated(10));
    nested += u"]><rss><channel><title>&l9;</title></channel></rss>"_s;

    // No nesting here: 5000 references to an entity of 4000 characters make 20,000,000. A check on
    // nesting depth alone would not notice this shape.
    QString repeated = u"<!DOCTYPE rss [<!ENTITY big '%1'>]><rss><channel><item><title>"_s.arg(
        QString(4000, u'x'));
    repeated += u"&big;"_s.repeated(5000) + u"</title></item></channel></rss>"_s;

    for (const QString &bomb : {nested, repeated}) {
        const std::optional<RssDocument> doc = RssParser::parse(bomb);
        // Two outcomes are accepted: the document is refused, or it is returned with less than 1
        // << 22 (4,194,304) characters of text. The test fixes the size and not the way it is kept
        // down.
        if (doc) {
            EXPECT_LT(textSize(*doc), 1 << 22);
        }
    }
}

// A chain adds nothing, so it must expand like any other entity. Declared outermost
// first and this long, it would overflow the stack of a recursive walk.
TEST(RssParserEntities, DeepChainWithoutAmplificationExpands)
{
    constexpr int kLength = 100000;
    QString xml = u"<!DOCTYPE rss ["_s;
    // Declares e0 to e99998, each holding only a reference to the next. The bound i + 1 < kLength
    // leaves out the last entity, e99999, which is declared below with real text and ends the
    // chain.
    for (int i = 0; i + 1 < kLength; ++i)
        xml += u"<!ENTITY e%1 '&e%2;'>"_s.arg(i).arg(i + 1);
    // The title refers to e0 twenty times, so the whole chain is needed for each reference, yet
    // the result is just 20 × 3 = 60 characters.
    xml += u"<!ENTITY e%1 'end'>]><rss><channel><title>%2</title></channel></rss>"_s.arg(
        kLength - 1).arg(u"&e0;"_s.repeated(20));

    const std::optional<RssDocument> doc = RssParser::parse(xml);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->channelTitle, u"end"_s.repeated(20));
}

// The counterpart to the bombs: many references with little text. A limit that counted references
// alone, and set low, would turn such a feed away.
TEST(RssParserEntities, OrdinaryEntityUseIsNotMistakenForABomb)
{
    QString xml = u"<!DOCTYPE rss [<!ENTITY c '&#169; 2024 Example News, all rights reserved'>]>"
                  u"<rss><channel>"_s;
    // Two references per item and 500 items make 1000 expansions of a 40-character text, about
    // 40,000 characters in all.
    for (int i = 0; i < 500; ++i)
        xml += u"<item><title>%1 &c;</title><author>&c;</author></item>"_s.arg(i);
    xml += u"</channel></rss>"_s;

    const std::optional<RssDocument> doc = RssParser::parse(xml);
    ASSERT_TRUE(doc.has_value());
    // Must be an ASSERT, since the next check indexes item 499.
    ASSERT_EQ(doc->items.size(), 500);
    EXPECT_EQ(doc->items[499], titled("499 © 2024 Example News, all rights reserved",
                                      "© 2024 Example News, all rights reserved"));
}

// ---------------------------------------------------------------------------
// Bounds: past one, the document is not read at all.

constexpr int kMaxDepth = BoundedXmlReader::kMaxDepth;
// Both bounds are taken from the reader and not written out, so the edge cases below move along
// when a bound is changed.
constexpr int kMaxAttributes = BoundedXmlReader::kMaxAttributes;

// Lets the tests below build their documents as QByteArray. The bytes must be UTF-8.
std::optional<RssDocument> parseBytes(const QByteArray &xml)
{
    return RssParser::parse(QString::fromUtf8(xml));
}

// A channel title whose deepest element is `depth` levels down from the root.
QByteArray nestedTitle(int depth)
{
    // For a depth of 5 this leaves two <a> elements below rss, channel and title. The depth passed
    // in should be at least 3, because the three outer elements are there in any case.
    const int inner = depth - 3;   // rss, channel, title
    // Each <a> brings one "x", so the length of the title read back shows how many levels were
    // reached. The item after the title shows that reading went on once the nesting was closed
    // again.
    return "<rss><channel><title>t" + QByteArray("<a>x").repeated(inner) + QByteArray("</a>").repeated(inner)
        + "</title><item><title>i</title></item></channel></rss>";
}

TEST(RssParserBounds, NestingUpToTheBoundIsReadWhole)
{
    const std::optional<RssDocument> doc = parseBytes(nestedTitle(kMaxDepth));
    ASSERT_TRUE(doc.has_value());
    // "t" plus one "x" for each of the kMaxDepth - 3 inner elements; a title cut off at some level
    // would be shorter.
    EXPECT_EQ(doc->channelTitle, u"t"_s + QString(kMaxDepth - 3, u'x'));
    EXPECT_EQ(doc->items, QList<RssItem>{titled("i")});
}

TEST(RssParserBounds, NestingPastTheBoundReadsNothing)
{
    // These elements lie in no title and no item, and rss and channel bring the depth to kMaxDepth
    // + 2. The bound has to hold even where the parser takes no text.
    const QByteArray outsideFields = "<rss><channel>" + QByteArray("<x>").repeated(kMaxDepth)
        + QByteArray("</x>").repeated(kMaxDepth) + "<item><title>i</title></item></channel></rss>";
    for (const QByteArray &xml : {nestedTitle(kMaxDepth + 1), outsideFields, test::deeplyNestedFeed(58000)}) {
        // Only the first 60 bytes go into the trace, as the documents themselves can be very long.
        SCOPED_TRACE(xml.left(60).toStdString());
        EXPECT_FALSE(parseBytes(xml).has_value());
    }
}

// Gives each attribute its own name, as in <title a0='v' a1='v'>i</title>. A repeated name would
// be an XML error, and the bound would then not be what is tested. The value is inserted as it is,
// so it must not contain a single quote, "<" or a bare "&".
QByteArray titleWithAttributes(int count, const QByteArray &value = "v")
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "='" + value + "'";
    return "<title" + attributes + ">i</title>";
}

QByteArray feedWithItemTitle(const QByteArray &titleElement)
{
    return "<rss><channel><item>" + titleElement + "</item></channel></rss>";
}

TEST(RssParserBounds, AttributesUpToTheBoundInEachTagAreRead)
{
    // Twenty tags, each full to the bound, hold 20 × kMaxAttributes attributes together. The
    // document must still be read, because the count starts again with each tag.
    QByteArray manyCrowdedTags = "<rss><channel>";
    for (int i = 0; i < 20; ++i)
        manyCrowdedTags += "<item>" + titleWithAttributes(kMaxAttributes) + "</item>";
    manyCrowdedTags += "</channel></rss>";
    const QByteArray cases[] = {
        feedWithItemTitle(titleWithAttributes(kMaxAttributes)),
        manyCrowdedTags,
        // Only attributes count, not an '=' in a value, a comment, CDATA or text.
        feedWithItemTitle(titleWithAttributes(1, QByteArray(1000, '=')) + "<!--" + QByteArray(1000, '=') + "-->"),
        feedWithItemTitle("<title><![CDATA[" + QByteArray("a=b ").repeated(1000) + "]]></title>"),
        feedWithItemTitle("<title>" + QByteArray("a=b ").repeated(1000) + "</title>"),
        "<?xml version='1.0'?><?pi " + QByteArray("a='b' ").repeated(1000) + "?>" + feedWithItemTitle("<title/>"),
    };
    // The titles differ from case to case and one is empty, so the check is only that the item was
    // read.
    for (const QByteArray &xml : cases) {
        SCOPED_TRACE(xml.left(60).toStdString());
        const std::optional<RssDocument> doc = parseBytes(xml);
        ASSERT_TRUE(doc.has_value());
        EXPECT_FALSE(doc->items.isEmpty());
    }
}

TEST(RssParserBounds, AttributesPastTheBoundInOneTagReadNothing)
{
    QByteArray namespaces = "<rss";
    // Runs to i <= kMaxAttributes and so writes one declaration more than allowed. Namespace
    // declarations count towards the bound like ordinary attributes, and prefixes and addresses
    // are all distinct so that the document is otherwise well-formed.
    for (int i = 0; i <= kMaxAttributes; ++i)
        namespaces += " xmlns:n" + QByteArray::number(i) + "='http://e.test/" + QByteArray::number(i) + "'";
    namespaces += "><channel><item><title>i</title></item></channel></rss>";
    const QByteArray cases[] = {
        feedWithItemTitle(titleWithAttributes(kMaxAttributes + 1)),
        namespaces,
        test::manyAttributesFeed(80000),
    };
    for (const QByteArray &xml : cases) {
        SCOPED_TRACE(xml.left(60).toStdString());
        EXPECT_FALSE(parseBytes(xml).has_value());
    }
}

// The reason reaches the feed log, so a source that stays empty can be told apart.
TEST(RssParserBounds, TheBrokenBoundIsNamedInTheError)
{
    // Pairs a document with a part of the message it must cause. The numbers in the text come from
    // the same constants as the bounds.
    const std::pair<QByteArray, QString> cases[] = {
        {nestedTitle(kMaxDepth + 1), u"nested deeper than %1"_s.arg(kMaxDepth)},
        {feedWithItemTitle(titleWithAttributes(kMaxAttributes + 1)), u"more than %1 attributes"_s.arg(kMaxAttributes)},
        {test::entityBombFeed(), u"entity expansion"_s},
    };
    for (const auto &[xml, reason] : cases) {
        QString error;
        EXPECT_FALSE(RssParser::parse(QString::fromUtf8(xml), &error).has_value());
        // Looks for the reason anywhere in the message, so the words around it may change without
        // breaking this test.
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    }
}

// The declaration is all blanks; whatever comes after it, it is read as any other.
TEST(RssParserBounds, BlanksInTheDeclarationAreHarmless)
{
    const QByteArray blanks(300000, ' ');
    // The long runs of blanks stand inside the declaration, on both sides of the encoding, and
    // also in front of the declaration. All three must give the title "blank", so neither the
    // length nor the place of the blanks may matter.
    const QByteArray cases[] = {
        test::blanksInDeclarationFeed(300000),
        "<?xml version='1.0'" + blanks + "encoding='gbk'" + blanks + "?><rss><channel><title>blank</title></channel></rss>",
        blanks + "<?xml version='1.0'" + blanks + "?><rss><channel><title>blank</title></channel></rss>",
    };
    for (const QByteArray &xml : cases) {
        const std::optional<RssDocument> doc = parseBytes(xml);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->channelTitle, u"blank"_s);
    }
    // Still no more than the declaration's own characters are changed.
    EXPECT_FALSE(parseBytes("<?xml version='1.0'" + blanks + "encoding=gbk?><rss/>").has_value());
}

} // namespace
} // namespace hyt
