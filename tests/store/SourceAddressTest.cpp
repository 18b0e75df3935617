#include "store/SourceAddress.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;

TEST(SourceAddress, NormalisesWhatUsersPasteAndListsCarry)
{
    const struct {
        const char16_t *typed;
        const char16_t *stored;
        bool httpsFirst;   // typed without a scheme: https is tried before the stored http
    } cases[] = {
        {u"  http://news.example/rss.xml \t\n", u"http://news.example/rss.xml", false},
        {u"\u3000http://news.example/rss\u3000", u"http://news.example/rss", false},
        {u"feed://news.example/rss", u"http://news.example/rss", false},
        {u"FEED://News.Example/Rss", u"http://News.Example/Rss", false},
        {u"feed:https://news.example/rss?a=1", u"https://news.example/rss?a=1", false},
        {u"feed:http://news.example/rss", u"http://news.example/rss", false},
        {u"feed://https://news.example/rss", u"https://news.example/rss", false},
        {u"feed:news.example/rss", u"http://news.example/rss", true},
        {u" feed://news.example/rss ", u"http://news.example/rss", false},
        // A feed: link around a feed: link is the link it wraps.
        {u"feed:feed://news.example/rss", u"http://news.example/rss", false},
        {u"feed://feed:https://news.example/rss", u"https://news.example/rss", false},
        {u"feed:feed:news.example/rss", u"http://news.example/rss", true},
        {u"news.example/rss", u"http://news.example/rss", true},
        {u"news.example", u"http://news.example", true},
        {u"localhost:8080/rss", u"http://localhost:8080/rss", true},
        {u"news.example:8080", u"http://news.example:8080", true},
        {u"新闻.example/订阅", u"http://新闻.example/订阅", true},
        {u"https://news.example/A%20B?Word=X", u"https://news.example/A%20B?Word=X", false},
        {u"HTTP://NEWS.EXAMPLE/RSS", u"HTTP://NEWS.EXAMPLE/RSS", false},
        // Local files the fetcher reads stay local.
        {u"/home/user/feed.xml", u"/home/user/feed.xml", false},
        {u"C:\\feeds\\a.xml", u"C:\\feeds\\a.xml", false},
        {u"c:/feeds/a.xml", u"c:/feeds/a.xml", false},
        {u"\\\\server\\share\\a.xml", u"\\\\server\\share\\a.xml", false},
        {u"file:///home/user/feed.xml", u"file:///home/user/feed.xml", false},
        // A drive-relative path is a path; one letter is never a scheme.
        {u"c:x.xml", u"c:x.xml", false},
        {u"///home/user/feed.xml", u"///home/user/feed.xml", false},
        // Copied from a page's link: an address without its scheme.
        {u"//news.example/feed.xml", u"http://news.example/feed.xml", true},
        // Other schemes are kept: whoever adds decides what to take.
        {u"javascript:alert(1)", u"javascript:alert(1)", false},
        {u"feed:javascript:alert(1)", u"javascript:alert(1)", false},
        {u"   ", u"", false},
        {u"", u"", false},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString stored = QString::fromUtf16(c.stored);
        EXPECT_EQ(SourceAddress::normalised(typed), stored) << typed.toStdString();
        EXPECT_EQ(SourceAddress::httpsForm(typed), c.httpsFirst ? QStringLiteral("https") + stored.sliced(4) : QString())
            << typed.toStdString();
    }
}

// Being a web address takes an http or https scheme in either case and a host. Three slashes after
// http leave the host empty, and http with no slashes names none, so both are rejected. Text
// without a scheme is rejected too, so it has to be normalised first.
TEST(SourceAddress, TellsWebAddressesFromTheRest)
{
    const struct {
        const char *address;
        bool web;
    } cases[] = {
        {"http://news.example/rss", true},
        {"HTTPS://news.example", true},
        {"https://user@news.example:8443/rss", true},
        {"http://[::1]:8080/rss", true},
        {"http:///etc/passwd", false},
        {"http:news.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"smb://server/share", false},
        {"ftp://news.example/rss", false},
        {"/etc/passwd", false},
        {"news.example/rss", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SourceAddress::isWeb(QString::fromUtf8(c.address)), c.web) << c.address;
}

// Path, query, fragment and user name keep their case, because servers may treat them as
// different. A different scheme or a trailing slash also makes a different source, and the host is
// folded beyond ASCII, as with ä and Ä. Local paths are compared exactly.
TEST(SourceAddress, IgnoresCaseOnlyInSchemeAndHost)
{
    const struct {
        const char16_t *a;
        const char16_t *b;
        bool same;
    } cases[] = {
        {u"http://news.example/rss", u"HTTP://NEWS.EXAMPLE/rss", true},
        {u"http://ärger.example/rss", u"http://ÄRGER.example/rss", true},
        {u"http://news.example:8080/rss", u"http://NEWS.example:8080/rss", true},
        {u"http://news.example/DUP.xml", u"http://news.example/dup.xml", false},
        {u"http://news.example/rss?Word=x", u"http://news.example/rss?word=x", false},
        {u"http://news.example/rss#A", u"http://news.example/rss#a", false},
        {u"http://User@news.example/", u"http://user@news.example/", false},
        {u"http://news.example/rss", u"https://news.example/rss", false},
        {u"http://news.example/rss", u"http://news.example/rss/", false},
        {u"/home/Feed.xml", u"/home/feed.xml", false},
        {u"/home/feed.xml", u"/home/feed.xml", true},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(SourceAddress::sameSource(a, b), c.same) << a.toStdString() << " / " << b.toStdString();
        // The comparison must give the same answer with its arguments swapped.
        EXPECT_EQ(SourceAddress::sameSource(b, a), c.same) << b.toStdString() << " / " << a.toStdString();
    }
}
