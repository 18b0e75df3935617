/*
 * Gives document text to the feed parser and checks the format, channel title and items it
 * returns. A table of named cases runs Atom, RSS, RDF and JSON Feed documents through one
 * parameterised test. The tests after it compare the parser with the plain RSS 2.0 one, reject
 * malformed text, vary the byte encoding and press on the depth, attribute, entity and size
 * bounds. An empty result means the text could not be read at all, while a result of Unknown
 * format means it was read but is no feed known here.
 */
#include "feeds/FeedParser.h"

#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedDecoder.h"
#include "feeds/JsonFeedParser.h"
#include "feeds/RssParser.h"

#include <QString>
#include <QStringEncoder>
#include <QUrl>

#include "support/QtPrinters.h"
#include "support/RssItemPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace hyt {

namespace {

using Format = RssDocument::Format;

// These macros are string literals, so the compiler joins them with the literals on either side;
// beside a u"" literal they become UTF-16 too. The XML ones quote with single quotes and need no
// escapes. As a default namespace, this one applies to every unprefixed element below the root
// until another xmlns overrides it.
#define ATOM "xmlns='http://www.w3.org/2005/Atom'"
// Binds the rdf prefix and nothing else. Unprefixed channel and item elements stay without a
// namespace unless RSS1 or RSS090 stands beside it, and then they are not read: the case with RDF
// alone expects format Rss1 but no title and no items.
#define RDF "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
// Puts unprefixed elements in the RSS 1.0 namespace. An item with xmlns='' steps out of it again
// and is expected to be skipped.
#define RSS1 "xmlns='http://purl.org/rss/1.0/'"
// In the RDF formats the date and author come from dc:date and dc:creator; plain date, pubDate and
// author elements are expected to be ignored. A document that uses the prefix without this
// declaration is not well-formed, which the malformed list relies on.
#define DC "xmlns:dc='http://purl.org/dc/elements/1.1/'"
// Atom 0.3 is reported as Format::Atom as well, but its date is modified, else issued. An entry
// here that has just updated and published is expected to have no date.
#define ATOM03 "xmlns='http://purl.org/atom/ns#'"
// RSS 0.90 is reported as Format::Rss1, like RSS 1.0, and its elements are checked against this
// namespace in the same way.
#define RSS090 "xmlns='http://my.netscape.com/rdf/simple/0.9/'"
// A single object member without braces or comma, so each document opens its own object and adds
// the comma when more members follow.
#define JSON11 "\"version\": \"https://jsonfeed.org/version/1.1\""
// Versions 1 and 1.1 are both read as JsonFeed. An object with version 2, or with no version,
// parses but is of Unknown format.
#define JSON10 "\"version\": \"https://jsonfeed.org/version/1\""

// One row of the table: a document and all that must come out of it. The pointers refer to string
// literals, which live as long as the program, so rows can be copied freely. Text is UTF-8 and is
// converted where it is used.
struct FeedCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    const char *document;
    Format format;
    // Tells a missing title from one that is there but empty. A title of the wrong type counts as
    // missing: the JSON case with "title": 12 expects nullopt.
    std::optional<const char *> channelTitle;   // nullopt: no channel title
    // In document order. An entry in which nothing usable was found still counts and is expected
    // as item(""), so an empty list means that no entry was recognised at all.
    QList<RssItem> items;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing row; without
// it the row would be shown as raw bytes.
void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Fields left out are expected to be empty: item("t") demands that link, date and author are empty
// too, not that they go unchecked.
RssItem item(const char *title, const char *link = "", const char *date = "", const char *author = "")
{
    // The braces fill the item by position, so the arguments must stay in the order title, link,
    // date, author.
    return {QString::fromUtf8(title), QString::fromUtf8(link), QString::fromUtf8(date), QString::fromUtf8(author)};
}

// Every case is read as if fetched from this address.
const char *const kAddress = "http://feeds.test/news/feed.xml";

const FeedCase kFeeds[] = {
    // Atom
    {"AtomAllFields",
     "<feed " ATOM "><title>频道</title><entry><title>标题</title><link href='http://e.test/1'/>"
     "<updated>2026-12-22T08:00:00+08:00</updated><author><name>记者</name><uri>http://e.test/me</uri></author>"
     "</entry></feed>",
     Format::Atom, "频道", {item("标题", "http://e.test/1", "2026-12-22T08:00:00+08:00", "记者")}},
    {"AtomTitlesAreTextWhateverTheirType",
     "<feed " ATOM "><title type='html'>&lt;i&gt;C&lt;/i&gt;</title>"
     "<entry><title type='html'>a &lt;b&gt;b&lt;/b&gt; &amp;amp; &amp;lt;</title></entry>"
     "<entry><title type='html'><![CDATA[<em>x</em> &amp; y]]></title></entry>"
     "<entry><title type='xhtml'><div xmlns='http://www.w3.org/1999/xhtml'>x <b>y</b> z</div></title></entry>"
     "<entry><title type='text'> spaced \n</title></entry></feed>",
     Format::Atom, "<i>C</i>",
     {item("a <b>b</b> &amp; &lt;"), item("<em>x</em> &amp; y"), item("x y z"), item(" spaced \n")}},
    {"AtomLinkChoice",
     "<feed " ATOM ">"
     "<entry><link rel='self' href='http://e.test/self'/><link rel='alternate' href='http://e.test/alt'/>"
     "<link href='http://e.test/norel'/></entry>"
     "<entry><link rel='enclosure' href='http://e.test/a.mp3'/><link href='http://e.test/norel'/></entry>"
     "<entry><link rel='related' href='http://e.test/first'/><link rel='via' href='http://e.test/second'/></entry>"
     "<entry><link rel='alternate' hreflang='en' href='http://e.test/en'/>"
     "<link rel='alternate' hreflang='zh' href='http://e.test/zh'/></entry>"
     "<entry><link rel=' alternate ' href='http://e.test/spaced'/></entry>"
     "<entry><link rel='http://www.iana.org/assignments/relation/alternate' href='http://e.test/iri'/></entry>"
     "<entry><title>no link</title></entry></feed>",
     Format::Atom, std::nullopt,
     {item("", "http://e.test/alt"), item("", "http://e.test/norel"), item("", "http://e.test/first"),
      item("", "http://e.test/en"), item("", "http://e.test/spaced"), item("", "http://e.test/iri"), item("no link")}},
    {"AtomLinksResolveAgainstXmlBaseThenTheDocument",
     "<feed " ATOM "><entry><link href='a/1'/></entry><entry><link href='/root'/></entry>"
     "<entry><link href='?q=1'/></entry><entry xml:base='/base/'><link href='x'/></entry>"
     "<entry xml:base='http://other.test/dir/'><link xml:base='sub/' href='../y'/></entry>"
     "<entry><link href='mailto:a@e.test'/></entry><entry><link href=''/></entry></feed>",
     Format::Atom, std::nullopt,
     {item("", "http://feeds.test/news/a/1"), item("", "http://feeds.test/root"),
      item("", "http://feeds.test/news/feed.xml?q=1"), item("", "http://feeds.test/base/x"),
      item("", "http://other.test/dir/y"), item("", "mailto:a@e.test"), item("", "http://feeds.test/news/feed.xml")}},
    {"AtomXmlBaseOfTheFeedAppliesToEveryEntry",
     "<feed " ATOM " xml:base='https://site.test/blog/'><entry><link href='p/1'/></entry>"
     "<entry xml:base='../shop/'><link href='p/2'/></entry></feed>",
     Format::Atom, std::nullopt, {item("", "https://site.test/blog/p/1"), item("", "https://site.test/shop/p/2")}},
    {"AtomAbsoluteLinkKeptAsWritten",
     "<feed " ATOM "><entry><link href=' HTTP://E.test/a b?x=%E4'/></entry></feed>",
     Format::Atom, std::nullopt, {item("", " HTTP://E.test/a b?x=%E4")}},
    {"AtomUpdatedElsePublished",
     "<feed " ATOM "><entry><published>P</published><updated>U</updated></entry>"
     "<entry><published>P</published></entry><entry><updated/><published>P</published></entry></feed>",
     Format::Atom, std::nullopt, {item("", "", "U"), item("", "", "P"), item("", "", "P")}},
    {"AtomEntryAuthorElseTheFeeds",
     "<feed " ATOM "><entry><author><name>own</name></author></entry><author><name>feed</name></author>"
     "<entry/><entry><author><email>x@e.test</email></author></entry>"
     "<entry><contributor><name>c</name></contributor></entry></feed>",
     Format::Atom, std::nullopt, {item("", "", "", "own"), item("", "", "", "feed"), item("", "", "", "feed"),
                                  item("", "", "", "feed")}},
    {"AtomFirstFieldWins",
     "<feed " ATOM "><title>first</title><title>second</title>"
     "<entry><title>1</title><title>2</title><author><name>a</name><name>b</name></author>"
     "<author><name>c</name></author></entry></feed>",
     Format::Atom, "first", {item("1", "", "", "a")}},
    {"AtomOnlyAtomElementsCount",
     "<a:feed xmlns:a='http://www.w3.org/2005/Atom' xmlns:x='http://e.test/x'><a:title>T</a:title>"
     "<a:entry><x:title>no</x:title><title>no</title><a:title>yes</a:title>"
     "<x:link href='http://e.test/no'/><a:link href='http://e.test/yes'/></a:entry>"
     "<x:entry><a:title>stray</a:title></x:entry></a:feed>",
     Format::Atom, "T", {item("yes", "http://e.test/yes")}},
    {"AtomSourceAndNestedTitlesAreNotTheEntrys",
     "<feed " ATOM "><entry><source><title>src</title><link href='http://e.test/src'/>"
     "<author><name>src</name></author></source><content type='xhtml'><div xmlns='http://www.w3.org/1999/xhtml'>"
     "<title>no</title></div></content><title>own</title></entry>"
     "<entry><entry><title>nested</title></entry></entry></feed>",
     Format::Atom, std::nullopt, {item("own"), item("")}},
    {"AtomEmptyFeed", "<feed " ATOM "/>", Format::Atom, std::nullopt, {}},
    {"FeedWithoutTheAtomNamespaceIsNoFeed",
     "<feed><title>T</title><entry><title>i</title></entry></feed>", Format::Unknown, std::nullopt, {}},
    {"AtomLinkWithoutHrefIsNoLink",
     "<feed " ATOM "><entry><link rel='alternate'/></entry><entry><link/></entry>"
     "<entry><link rel='alternate' type='text/html'/><link rel='related' href='http://e.test/r'/></entry>"
     "<entry xml:base='http://e.test/dir/'><link rel='alternate'/></entry></feed>",
     Format::Atom, std::nullopt, {item(""), item(""), item("", "http://e.test/r"), item("")}},
    {"FeedOfAnotherNamespaceIsNoFeed",
     "<feed xmlns='http://e.test/not-atom'><title>T</title><entry><title>i</title></entry></feed>",
     Format::Unknown, std::nullopt, {}},

    // Atom 0.3
    {"Atom03AllFields",
     "<feed version='0.3' " ATOM03 "><title>频道</title><entry><title>标题</title>"
     "<link rel='service.edit' type='application/x.atom+xml' href='http://e.test/edit'/>"
     "<link rel='alternate' type='text/html' href='http://e.test/1'/>"
     "<modified>2026-12-22T08:00:00Z</modified><issued>2026-12-22T16:00:00+08:00</issued>"
     "<created>2026-12-21T08:00:00Z</created><author><name>记者</name></author></entry></feed>",
     Format::Atom, "频道", {item("标题", "http://e.test/1", "2026-12-22T08:00:00Z", "记者")}},
    {"Atom03ModifiedElseIssued",
     "<feed version='0.3' " ATOM03 "><entry><issued>I</issued><modified>M</modified></entry>"
     "<entry><issued>I</issued></entry><entry><modified/><issued>I</issued></entry>"
     "<entry><updated>not 0.3</updated><published>not 0.3</published></entry></feed>",
     Format::Atom, std::nullopt, {item("", "", "M"), item("", "", "I"), item("", "", "I"), item("")}},
    {"Atom03LinksResolveAndTheFeedsAuthorStands",
     "<feed version='0.3' " ATOM03 " xml:base='http://e.test/blog/'><author><name>站长</name></author>"
     "<entry><link rel='alternate' href='p/1'/></entry><entry><link rel='alternate'/></entry></feed>",
     Format::Atom, std::nullopt, {item("", "http://e.test/blog/p/1", "", "站长"), item("", "", "", "站长")}},
    {"Atom03OnlyItsNamespaceCounts",
     "<feed version='0.3' " ATOM03 " xmlns:a='http://www.w3.org/2005/Atom'><a:title>no</a:title><title>T</title>"
     "<a:entry><title>stray</title></a:entry><entry><a:title>no</a:title><title>yes</title></entry></feed>",
     Format::Atom, "T", {item("yes")}},

    // RSS 1.0
    {"Rss1AllFields",
     "<rdf:RDF " RDF " " RSS1 " " DC "><channel rdf:about='c'><title>频道</title><link>http://e.test/</link>"
     "</channel><item rdf:about='1'><title>标题</title><link>http://e.test/1</link>"
     "<dc:date>2026-12-22T08:00:00+08:00</dc:date><dc:creator>记者</dc:creator></item></rdf:RDF>",
     Format::Rss1, "频道", {item("标题", "http://e.test/1", "2026-12-22T08:00:00+08:00", "记者")}},
    {"Rss1ChannelTitleNotTheImagesNorAnItems",
     "<rdf:RDF " RDF " " RSS1 "><item><title>i</title></item><image><title>img</title></image>"
     "<channel><title>C</title></channel><channel><title>second</title></channel></rdf:RDF>",
     Format::Rss1, "C", {item("i")}},
    {"Rss1TextVerbatim",
     "<rdf:RDF " RDF " " RSS1 "><item><title>a &lt;b&gt; <![CDATA[<i>]]>\n</title><link> rel/1 </link></item></rdf:RDF>",
     Format::Rss1, std::nullopt, {item("a <b> <i>\n", " rel/1 ")}},
    {"Rss1NamespacesChecked",
     "<rdf:RDF " RDF " " RSS1 " " DC " xmlns:x='http://e.test/x'><item><x:title>no</x:title>"
     "<title xmlns=''>no</title><date>no</date><x:creator>no</x:creator><dc:title>no</dc:title>"
     "<pubDate>no</pubDate><author>no</author><title>yes</title><dc:creator>c</dc:creator></item>"
     "<x:item><title>stray</title></x:item><item xmlns=''><title>plain</title></item></rdf:RDF>",
     Format::Rss1, std::nullopt, {item("yes", "", "", "c")}},
    {"Rss1FirstFieldWinsAndOnlyDirectChildren",
     "<rdf:RDF " RDF " " RSS1 " " DC "><item><dc:date/><dc:date>late</dc:date><x><title>deep</title></x>"
     "<title>t</title></item><channel><item><title>in channel</title></item></channel></rdf:RDF>",
     Format::Rss1, std::nullopt, {item("t")}},

    // RSS 0.90, and 0.91 written as RDF: Netscape's namespace
    {"Rss090AllFields",
     "<rdf:RDF " RDF " " RSS090 "><channel><title>频道</title><link>http://e.test/</link>"
     "<description>d</description></channel><image><title>图</title><url>http://e.test/i.gif</url>"
     "<link>http://e.test/</link></image><item><title>一</title><link>http://e.test/1</link></item>"
     "<item><title>二</title><link>http://e.test/2</link></item><textinput><title>搜索</title><name>q</name>"
     "<link>http://e.test/s</link></textinput></rdf:RDF>",
     Format::Rss1, "频道", {item("一", "http://e.test/1"), item("二", "http://e.test/2")}},
    {"Rss091RdfWithDublinCore",
     "<?xml version='1.0'?><rdf:RDF " RDF " " RSS090 " " DC "><channel><title>C</title></channel>"
     "<item><title>t</title><link>http://e.test/1</link><dc:date>2026-12-22T08:00:00+08:00</dc:date>"
     "<dc:creator>记者</dc:creator></item></rdf:RDF>",
     Format::Rss1, "C", {item("t", "http://e.test/1", "2026-12-22T08:00:00+08:00", "记者")}},
    {"Rss090NamespacesChecked",
     "<rdf:RDF " RDF " " RSS090 " xmlns:x='http://e.test/x'><item><x:title>no</x:title><title>yes</title></item>"
     "<x:item><title>stray</title></x:item><item xmlns=''><title>plain</title></item></rdf:RDF>",
     Format::Rss1, std::nullopt, {item("yes")}},
    // RSS 0.91 in Netscape's plain form, its DTD named but not read
    {"Rss091Plain",
     "<?xml version='1.0'?><!DOCTYPE rss PUBLIC '-//Netscape Communications//DTD RSS 0.91//EN' "
     "'http://my.netscape.com/publish/formats/rss-0.91.dtd'><rss version='0.91'><channel><title>C</title>"
     "<language>zh-cn</language><item><title>t</title><link>http://e.test/1</link><description>d</description>"
     "</item></channel></rss>",
     Format::Rss2, "C", {item("t", "http://e.test/1")}},

    {"RdfWithoutTheRssNamespaceHasNoItems",
     "<rdf:RDF " RDF "><channel><title>C</title></channel><item><title>i</title></item></rdf:RDF>",
     Format::Rss1, std::nullopt, {}},

    // Neither
    {"WellFormedHtmlIsNoFeed", "<html><head><title>page</title></head><body/></html>", Format::Unknown,
     std::nullopt, {}},
    {"RssWithoutChannelIsStillRss", "<rss version='2.0'/>", Format::Rss2, std::nullopt, {}},

    // RSS 2.0 item links, as Atom's
    {"Rss2LinksResolveAgainstXmlBaseThenTheDocument",
     "<rss version='2.0'><channel><title>C</title><link>/home</link><item><link>a/1</link></item>"
     "<item><link>/root</link></item><item><link>?q=1</link></item><item xml:base='/base/'><link>x</link></item>"
     "<item xml:base='http://other.test/dir/'><link xml:base='sub/'>../y</link></item>"
     "<item><link>\n  b/2 \n</link></item></channel></rss>",
     Format::Rss2, "C",
     {item("", "http://feeds.test/news/a/1"), item("", "http://feeds.test/root"),
      item("", "http://feeds.test/news/feed.xml?q=1"), item("", "http://feeds.test/base/x"),
      item("", "http://other.test/dir/y"), item("", "http://feeds.test/news/b/2")}},
    {"Rss2XmlBaseOfTheChannelAppliesToEveryItem",
     "<rss version='2.0' xml:base='https://site.test/'><channel xml:base='blog/'><item><link>p/1</link></item>"
     "<item xml:base='../shop/'><link>p/2</link></item></channel></rss>",
     Format::Rss2, std::nullopt, {item("", "https://site.test/blog/p/1"), item("", "https://site.test/shop/p/2")}},
    {"Rss2XmlBaseSpacedCounts",
     "<rss version='2.0'><channel><item xml:base = 'http://o.test/d/' ><link>y</link></item></channel></rss>",
     Format::Rss2, std::nullopt, {item("", "http://o.test/d/y")}},
    {"Rss2XmlBaseFromAnEntityCounts",
     "<!DOCTYPE rss [<!ENTITY i \"<item xml:base='http://e.test/from/'><link>z</link></item>\">]>"
     "<rss version='2.0'><channel>&i;</channel></rss>",
     Format::Rss2, std::nullopt, {item("", "http://e.test/from/z")}},
    {"Rss2AbsoluteAndEmptyLinksKeptAsWritten",
     "<rss version='2.0'><channel xml:base='http://other.test/'><item><link> HTTP://E.test/a b?x=%E4 </link></item>"
     "<item><link>mailto:a@e.test</link></item><item><link/></item><item><link> \n</link></item>"
     "<item><title>no link</title></item></channel></rss>",
     Format::Rss2, std::nullopt,
     {item("", " HTTP://E.test/a b?x=%E4 "), item("", "mailto:a@e.test"), item(""), item("", " \n"), item("no link")}},

    // JSON Feed
    {"JsonFeed11AllFields",
     "{" JSON11 ", \"title\": \"频道\", \"items\": [{\"id\": \"1\", \"title\": \"标题\", \"url\": \"http://e.test/1\","
     " \"date_published\": \"2026-12-22T08:00:00+08:00\", \"authors\": [{\"name\": \"记者\", \"url\": \"http://e.test/me\"}]}]}",
     Format::JsonFeed, "频道", {item("标题", "http://e.test/1", "2026-12-22T08:00:00+08:00", "记者")}},
    {"JsonFeed10AuthorAndExternalUrl",
     "{" JSON10 ", \"title\": \"C\", \"items\": [{\"title\": \"t\", \"external_url\": \"http://e.test/x\","
     " \"date_modified\": \"2026-12-22T00:00:00Z\", \"author\": {\"name\": \"a\"}}]}",
     Format::JsonFeed, "C", {item("t", "http://e.test/x", "2026-12-22T00:00:00Z", "a")}},
    {"JsonFeedUrlElseExternalPublishedElseModifiedAuthorsElseAuthor",
     "{" JSON11 ", \"items\": [{\"url\": \"http://e.test/u\", \"external_url\": \"http://e.test/x\","
     " \"date_published\": \"P\", \"date_modified\": \"M\", \"authors\": [{\"url\": \"u\"}, {\"name\": \"second\"}],"
     " \"author\": {\"name\": \"old\"}}, {\"url\": \"\", \"external_url\": \"http://e.test/x\", \"date_published\": \"\","
     " \"date_modified\": \"M\", \"authors\": [], \"author\": {\"name\": \"old\"}}, {}]}",
     Format::JsonFeed, std::nullopt,
     {item("", "http://e.test/u", "P", "second"), item("", "http://e.test/x", "M", "old"), item("")}},
    {"JsonFeedLinksResolveAgainstTheHomePageThenTheDocument",
     "{" JSON11 ", \"home_page_url\": \"https://site.test/blog/\", \"items\": [{\"url\": \"p/1\"},"
     " {\"url\": \"/root\"}, {\"external_url\": \"../x\"}, {\"url\": \" HTTP://E.test/a b?x=%E4\"},"
     " {\"url\": \"mailto:a@e.test\"}]}",
     Format::JsonFeed, std::nullopt,
     {item("", "https://site.test/blog/p/1"), item("", "https://site.test/root"), item("", "https://site.test/x"),
      item("", " HTTP://E.test/a b?x=%E4"), item("", "mailto:a@e.test")}},
    {"JsonFeedWithoutAHomePageResolvesAgainstTheDocument",
     "{" JSON11 ", \"home_page_url\": 7, \"items\": [{\"url\": \"a/1\"}, {\"url\": \"?q=1\"}]}",
     Format::JsonFeed, std::nullopt, {item("", "http://feeds.test/news/a/1"), item("", "http://feeds.test/news/feed.xml?q=1")}},
    {"JsonFeedRelativeHomePageResolvesAgainstTheDocument",
     "{" JSON11 ", \"home_page_url\": \"/home/\", \"items\": [{\"url\": \"p\"}]}",
     Format::JsonFeed, std::nullopt, {item("", "http://feeds.test/home/p")}},
    {"JsonFeedTextIsTakenAsWritten",
     "{" JSON11 ", \"title\": \"<i>C</i> &amp;\", \"items\": [{\"title\": \" a <b>b</b> &lt; \\n\\u4e2d\\ud83d\\ude00 \"}]}",
     Format::JsonFeed, "<i>C</i> &amp;", {item(" a <b>b</b> &lt; \n中😀 ")}},
    {"JsonFeedItemWithoutTitleTakesTheStartOfItsText",
     "{" JSON11 ", \"items\": [{\"summary\": \"  摘要\\n 第二行 \", \"content_text\": \"正文\"},"
     " {\"content_text\": \"正文\", \"content_html\": \"<p>html</p>\"}, {\"title\": \"\", \"summary\": \"s\"},"
     " {\"content_html\": \"<p>only html</p>\"},"
     " {\"content_text\": \"0123456789012345678901234567890123456789012345678901234567890123456789\"},"
     " {\"content_text\": \"01234567890123456789012345678901234567890123456789012345678😀9\"}]}",
     Format::JsonFeed, std::nullopt,
     {item("摘要 第二行"), item("正文"), item("s"), item(""), item("012345678901234567890123456789012345678901234567890123456789…"),
      item("01234567890123456789012345678901234567890123456789012345678…")}},
    {"JsonFeedWrongTypesCountAsMissing",
     "{" JSON11 ", \"title\": 12, \"items\": [{\"title\": 5, \"url\": {\"href\": \"x\"}, \"external_url\": [\"y\"],"
     " \"date_published\": 20261222, \"authors\": {\"name\": \"n\"}, \"author\": \"plain\"},"
     " \"not an item\", 3, null, [], {\"authors\": [\"x\", {\"name\": 1}, {\"name\": \"ok\"}], \"summary\": true}]}",
     Format::JsonFeed, std::nullopt, {item(""), item("", "", "", "ok")}},
    {"JsonFeedItemsThatAreNoListAreNoItems",
     "{" JSON11 ", \"title\": \"T\", \"items\": {\"0\": {\"title\": \"i\"}}}", Format::JsonFeed, "T", {}},
    {"JsonFeedAfterAMarkAndBlanks",
     "\xEF\xBB\xBF \r\n\t{" JSON10 ", \"title\": \"T\"}", Format::JsonFeed, "T", {}},
    {"JsonWithoutAKnownVersionIsNoFeed",
     "{\"version\": \"https://jsonfeed.org/version/2\", \"title\": \"T\", \"items\": [{\"title\": \"i\"}]}",
     Format::Unknown, std::nullopt, {}},
    {"JsonWithoutAVersionIsNoFeed", "{\"title\": \"T\", \"items\": [{\"title\": \"i\"}]}", Format::Unknown,
     std::nullopt, {}},
};

// Holds no state; it exists so that every table row runs as a test of its own, and one failing row
// does not hide the others.
class FeedParserFeeds : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedParserFeeds, ReadsTheFourFieldsAndTheTitle)
{
    const FeedCase &c = GetParam();
    const std::optional<RssDocument> doc = FeedParser::parse(QString::fromUtf8(c.document), QUrl(QLatin1String(kAddress)));
    // Must be an ASSERT, as the lines below dereference the result. It holds for the rows that are
    // no feed too: well-formed HTML gives a document of Unknown format, not an empty result.
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->format, c.format);
    EXPECT_EQ(doc->hasChannelTitle, c.channelTitle.has_value());
    // A row without a title also demands that the title text is empty, so the flag and the text
    // cannot disagree.
    EXPECT_EQ(doc->channelTitle, QString::fromUtf8(c.channelTitle.value_or("")));
    // Compares the number of items, their order and their fields at once, so an extra or a dropped
    // entry fails as well as a wrong field.
    EXPECT_EQ(doc->items, c.items);
}

// The last argument names each test after its row. Without it the tests would be numbered, and
// inserting a row would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(Table, FeedParserFeeds, ::testing::ValuesIn(kFeeds),
                         [](const auto &info) { return std::string(info.param.name); });

// Whatever the root, what RSS 2.0 reading finds in it is what it always found.
TEST(FeedParserRss2, EveryOtherDocumentIsReadAsRss2Exactly)
{
    // Roots that match none of the other formats: a bare channel, a channel below unknown
    // elements, RDF and feed without their namespaces, and rss with a foreign default namespace.
    // One rss document holds an atom:link before its title, which must not turn it into an Atom
    // feed.
    const char *const documents[] = {
        "<rss><channel><title>C</title><item><title>T</title><link>l</link><pubDate>d</pubDate>"
        "<author>a</author></item></channel></rss>",
        "<channel><title>C</title><item><title>i</title></item></channel>",
        "<a><b><channel><item><title>1</title></item></channel></b></a>",
        "<rss xmlns:atom='http://www.w3.org/2005/Atom'><channel><atom:link rel='self' href='x'/>"
        "<title>C</title><item><title>i</title><link>rel</link></item></channel></rss>",
        "<RDF><channel><title>C</title></channel><item><title>i</title></item></RDF>",
        "<rss xmlns='http://e.test/ns'><channel><title>C</title></channel></rss>",
        "<feed><channel><title>C</title><item><title>i</title></item></channel></feed>",
    };
    for (const char *xml : documents) {
        SCOPED_TRACE(xml);
        const QString text = QString::fromUtf8(xml);
        // Both parsers get the same address, since the fourth document has the relative link "rel"
        // and would resolve differently otherwise.
        const std::optional<RssDocument> read = FeedParser::parse(text, QUrl(QLatin1String(kAddress)));
        const std::optional<RssDocument> rss2 = RssParser::parse(text, QUrl(QLatin1String(kAddress)));
        // A failed ASSERT leaves the whole test, so the documents after it are not tried; the
        // trace above tells which one stopped it.
        ASSERT_TRUE(read.has_value());
        ASSERT_TRUE(rss2.has_value());
        // The title, its flag and the items are compared, but not the format.
        EXPECT_EQ(read->channelTitle, rss2->channelTitle);
        EXPECT_EQ(read->hasChannelTitle, rss2->hasChannelTitle);
        EXPECT_EQ(read->items, rss2->items);
    }
}

TEST(FeedParserMalformed, AnyErrorOfItsFormatGivesNothing)
{
    // Each text has an error of its own kind: no text, an unclosed root, a second root, an
    // undeclared entity, a repeated attribute, an unbound prefix, and for JSON a cut-off object,
    // bad syntax or text after the end. The XML rows open with a known root, so it is that
    // format's own reading that has to notice the error.
    const char *const broken[] = {
        "",
        "<feed " ATOM "><entry><title>1</title></entry>",
        "<feed " ATOM "><entry><title>1</title></entry></feed><feed " ATOM "/>",
        "<feed " ATOM "><entry><title>a &nbsp; b</title></entry></feed>",
        "<feed " ATOM "><entry><link href='a' href='b'/></entry></feed>",
        "<rdf:RDF " RDF " " RSS1 "><item><dc:date>x</dc:date></item></rdf:RDF>",
        "<rdf:RDF " RDF " " RSS1 "><item><title>1</title></item>",
        "{",
        "{not json}",
        "{" JSON11 ", \"items\": [}",
        "{" JSON11 ", \"items\": []} trailing",
        "{" JSON11 "}{}",
        "{" JSON11 ", \"title\": \"unterminated}",
        // Not an object: no JSON Feed, and no XML either.
        "[{" JSON11 "}]",
    };
    for (const char *xml : broken) {
        SCOPED_TRACE(xml);
        // Nothing is returned, not even what was read before the error: the second text holds a
        // complete entry titled 1, but its feed is never closed, so that entry is lost too.
        EXPECT_FALSE(FeedParser::parse(QString::fromUtf8(xml), QUrl(QLatin1String(kAddress))).has_value());
    }
}

// JSON is Unicode whatever the server says: its bytes, decoded as every
// document is, read in UTF-8, -16 and -32, with a byte-order mark or without.
TEST(FeedParserEncoding, JsonFeedBytesInEveryUnicodeEncoding)
{
    // The blank and the line break before the brace make the parser look past them to recognise
    // JSON. In the encodings with a mark, the mark comes before both.
    const QString json = u" \n{" JSON11 ", \"title\": \"中文😀\", \"items\": [{\"title\": \"标题\"}]}"_s;
    // Calling the encoder gives an object that converts when it is turned into a QByteArray, so
    // that has to happen here, while the encoder and the string are alive. With WriteBom the
    // byte-order mark comes first; with Default the rows rely on none being written.
    const auto encoded = [&json](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(json));
    };
    using E = QStringConverter::Encoding;
    // The bytes go with the charset the server would state, empty when it states none. Several
    // rows contradict the bytes, such as gbk over UTF-8 or utf-8 over UTF-16BE, and the text must
    // come out right all the same.
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray httpCharset;
        // Differs in one row alone: 文 is e6 96 87 in UTF-8, and with its last byte cut off it must
        // read as a single U+FFFD, leaving 中 before it and the emoji after it intact.
        QString title;
    } cases[] = {
        {"UTF-8 under another charset", json.toUtf8(), "gbk", u"中文😀"_s},
        {"UTF-8 under a single-byte charset", json.toUtf8(), "iso-8859-1", u"中文😀"_s},
        {"UTF-8 with a mark", encoded(E::Utf8, true), "", u"中文😀"_s},
        {"UTF-8 with a bad byte stays UTF-8", json.toUtf8().replace("文", "\xe6\x96"), "utf-8", u"中\ufffd😀"_s},
        {"UTF-16LE", encoded(E::Utf16LE, false), "", u"中文😀"_s},
        {"UTF-16BE", encoded(E::Utf16BE, false), "utf-8", u"中文😀"_s},
        {"UTF-16LE with a mark", encoded(E::Utf16LE, true), "", u"中文😀"_s},
        {"UTF-16BE with a mark", encoded(E::Utf16BE, true), "", u"中文😀"_s},
        {"UTF-32LE", encoded(E::Utf32LE, false), "", u"中文😀"_s},
        {"UTF-32BE", encoded(E::Utf32BE, false), "", u"中文😀"_s},
        {"UTF-32LE with a mark", encoded(E::Utf32LE, true), "", u"中文😀"_s},
        {"UTF-32BE with a mark", encoded(E::Utf32BE, true), "gbk", u"中文😀"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the decoder as fetched bytes do, so this checks decoder and parser
        // together. No address is passed, as the document has no links.
        const std::optional<RssDocument> doc = FeedParser::parse(FeedDecoder::decode(c.bytes, c.httpCharset));
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->format, Format::JsonFeed);
        EXPECT_EQ(doc->channelTitle, c.title);
        // The item's title is intact in every row, the one with the bad byte too: the damage must
        // not spread past the character it hit.
        EXPECT_EQ(doc->items, QList<RssItem>{item("标题")});
    }
}

// The text was decoded before it got here: a declaration is ignored in every format.
TEST(FeedParserEncoding, DeclaredEncodingIsIgnored)
{
    // The first declaration names an encoding the text is not in. The second names one that does
    // not exist and also stands after two line breaks, though XML allows a declaration at the very
    // start only.
    for (const QString &declaration :
         {u"<?xml version='1.0' encoding='GBK'?>"_s, u"\n\n<?xml version=\"1.0\" encoding=\"x-no-such\"?>"_s}) {
        const QString atom = declaration + u"<feed " ATOM "><title>中文</title><entry><title>标题</title></entry></feed>"_s;
        const QString rss1 = declaration + u"<rdf:RDF " RDF " " RSS1 "><channel><title>中文</title></channel>"
                                           u"<item><title>标题</title></item></rdf:RDF>"_s;
        // Atom and RDF are both tried, so that neither way of reading can start to heed the
        // declaration unnoticed.
        for (const QString &xml : {atom, rss1}) {
            SCOPED_TRACE(xml.toStdString());
            const std::optional<RssDocument> doc = FeedParser::parse(xml);
            ASSERT_TRUE(doc.has_value());
            // The Chinese text must come back unchanged, which shows that it was not converted a
            // second time.
            EXPECT_EQ(doc->channelTitle, u"中文"_s);
            EXPECT_EQ(doc->items, QList<RssItem>{item("标题")});
        }
    }
}

// Atom (1.0 and 0.3) and RDF (RSS 1.0 and 0.90) documents are read by the same
// bounded reader as RSS 2.0 ones, and JSON Feeds held to bounds of the same size:
// past a bound they are not well-formed; within it they read right.
TEST(FeedParserBounds, EveryFormatIsHeldToTheSameBounds)
{
    // Puts x inside the given number of nested b elements; nested(2) is <b><b>x</b></b>.
    const auto nested = [](int depth) { return u"<b>"_s.repeated(depth) + u"x"_s + u"</b>"_s.repeated(depth); };
    // The loop runs to kMaxAttributes inclusive, which makes one attribute more than the bound.
    // Their names differ, a0, a1 and so on, because a repeated name would be an error by itself
    // and would prove nothing about the bound.
    QString crowded;
    for (int i = 0; i <= BoundedXmlReader::kMaxAttributes; ++i)
        crowded += u" a%1='1'"_s.arg(i);
    // Entities that grow tenfold at each level: l1 is ten times l0, l2 ten times l1. Fully
    // expanded, l9 would be a thousand million times lol, 3,000,000,000 characters from a few
    // hundred.
    QString bomb = u"<!DOCTYPE feed [<!ENTITY l0 'lol'>"_s;
    // The inner arg replaces all ten %1 markers with the level below, so level 1 gives ten times
    // &l0; as its value. The outer calls then fill in the entity's own number and that value.
    for (int level = 1; level <= 9; ++level)
        bomb += u"<!ENTITY l%1 '%2'>"_s.arg(level).arg(u"&l%1;"_s.repeated(10).arg(level - 1));
    // Closes the document type, which has to stand before the root; hence the bomb is put in front
    // of a document and not inside it.
    bomb += u"]>"_s;
    // The %1 marker is replaced by the title's content. The namespace macros contain no percent
    // sign, so nothing else in the text is touched.
    const QString atom = u"<feed " ATOM "><entry><title type='xhtml'>%1</title></entry></feed>"_s;
    const QString rss1 = u"<rdf:RDF " RDF " " RSS1 "><item><title>%1</title></item></rdf:RDF>"_s;
    const QString atom03 = u"<feed " ATOM03 "><entry><title>%1</title></entry></feed>"_s;
    const QString rss090 = u"<rdf:RDF " RDF " " RSS090 "><item><title>%1</title></item></rdf:RDF>"_s;
    // The feed object, its items and the item take three levels; the title is
    // the first string in the arrays.
    const QString jsonFeed = u"{" JSON11 ", \"items\": [{\"title\": \"x\", \"tags\": %1}]}"_s;
    // The JSON counterpart of nested: jsonNested(2) is [["x"]].
    const auto jsonNested = [](int depth) { return u"["_s.repeated(depth) + u"\"x\""_s + u"]"_s.repeated(depth); };
    // The nested elements alone are already one past the bound, before the three levels around
    // them are counted.
    const int tooDeep = BoundedXmlReader::kMaxDepth + 1;
    // The first JSON row is the closest: three levels around it and kMaxDepth - 2 arrays make
    // kMaxDepth + 1. The far deeper ones would show a reader that recurses without limit. In the
    // last row 字 takes three bytes in UTF-8, so kMaxBytes / 3 of them come within two bytes of the
    // bound and the object around them goes past it.
    const QString broken[] = {
        atom.arg(nested(tooDeep)),
        rss1.arg(nested(tooDeep)),
        atom03.arg(nested(tooDeep)),
        rss090.arg(nested(tooDeep)),
        u"<feed " ATOM03 "><entry"_s + crowded + u"><title>t</title></entry></feed>"_s,
        bomb + u"<rdf:RDF " RDF " " RSS090 "><item><title>&l9;</title></item></rdf:RDF>"_s,
        u"<feed " ATOM "><entry><title"_s + crowded + u">t</title></entry></feed>"_s,
        u"<rdf:RDF " RDF " " RSS1 "><item"_s + crowded + u"><title>t</title></item></rdf:RDF>"_s,
        bomb + u"<feed " ATOM "><title>&l9;</title></feed>"_s,
        jsonFeed.arg(jsonNested(JsonFeedParser::kMaxDepth - 2)),
        jsonFeed.arg(jsonNested(10000)),
        jsonFeed.arg(u"["_s.repeated(100000)),
        jsonFeed.arg(u"{\"a\":"_s.repeated(10000)),
        jsonFeed.arg(u"\""_s + u"字"_s.repeated(JsonFeedParser::kMaxBytes / 3) + u"\""_s),
    };
    for (const QString &xml : broken) {
        // Some of these documents are huge, so the trace keeps the first 120 characters, enough to
        // show the format.
        SCOPED_TRACE(xml.left(120).toStdString());
        // Declared inside the loop so that it starts empty each time; a message left from an
        // earlier document would otherwise satisfy the check below.
        QString error;
        EXPECT_FALSE(FeedParser::parse(xml, QUrl(QLatin1String(kAddress)), &error).has_value());
        // A refusal has to come with a message, not just an empty result.
        EXPECT_FALSE(error.isEmpty());
    }
    // Just within the depth bound: the root, entry and title take three levels.
    for (const QString &form : {atom, rss1, atom03, rss090, jsonFeed}) {
        // kMaxDepth - 3 levels inside the three around them make exactly kMaxDepth, the deepest
        // that must still be read. The template's own text tells which nesting to fill in, as
        // arrays fit JSON and b elements fit the others.
        const QString xml = form.arg(form == jsonFeed ? jsonNested(JsonFeedParser::kMaxDepth - 3) : nested(BoundedXmlReader::kMaxDepth - 3));
        const std::optional<RssDocument> doc = FeedParser::parse(xml);
        ASSERT_TRUE(doc.has_value());
        // Checked before the index below it, which needs an item to be there.
        ASSERT_EQ(doc->items.size(), 1);
        // In the XML forms x sits at the very bottom, so finding it proves that the deepest level
        // was read. In the JSON form it is the title itself, and the nested arrays merely have to
        // be passed over.
        EXPECT_EQ(doc->items[0].title, u"x"_s);
    }
    // Brackets inside a string are text, and a long string within the size bound is read.
    const QString brackets = u"[{"_s.repeated(JsonFeedParser::kMaxDepth);
    // Taking 200 characters off leaves 600 bytes for the rest of the object, so the whole document
    // stays within kMaxBytes.
    const QString longTitle = u"字"_s.repeated(JsonFeedParser::kMaxBytes / 3 - 200);
    for (const QString &title : {brackets, longTitle}) {
        // The tags are filled with an empty array, so the one "x" left to replace is the title's.
        const std::optional<RssDocument> doc = FeedParser::parse(jsonFeed.arg(u"[]"_s).replace(u"\"x\""_s, u"\""_s + title + u"\""_s));
        ASSERT_TRUE(doc.has_value());
        ASSERT_EQ(doc->items.size(), 1);
        // Comparing lengths keeps a failure from printing the whole string. It also shows that a
        // real title is not shortened, unlike one made from an item's text.
        EXPECT_EQ(doc->items[0].title.size(), title.size());
    }
}

} // namespace
} // namespace hyt
