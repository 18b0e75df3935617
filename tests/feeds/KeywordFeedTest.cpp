/*
 * Checks the two forms of a keyword search address. KeywordFeed::address joins endpoint, word and
 * a fixed tail exactly as typed, for storing; requestAddress later percent-encodes the word for
 * the network. It recognises such an address by its "?word=" and by the tail at the very end, and
 * hands back anything else unchanged. The parameterised cases take a keyword through both steps
 * and read it back with QUrlQuery.
 */
#include "feeds/KeywordFeed.h"

#include "support/QtPrinters.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace hyt::test {
namespace {

const QString endpoint = QStringLiteral("https://news.example/ns");
// requestAddress looks for this text, so a change in the order or values of these keys would leave
// addresses already stored unencoded.
const QString tail = QStringLiteral("&tn=newsrss&sr=0&cl=2&rn=20&ct=0");

TEST(KeywordFeedAddress, JoinsThePartsExactlyAsTyped)
{
    // The flag puts "title" straight before the keyword with nothing between; blanks and the &
    // stay raw in this form.
    EXPECT_EQ(KeywordFeed::address(endpoint, QStringLiteral(" 股市 A&B "), true),
              endpoint + QStringLiteral("?word=title 股市 A&B ") + tail);
    EXPECT_EQ(KeywordFeed::address(endpoint, QStringLiteral(" 股市 A&B "), false),
              endpoint + QStringLiteral("?word= 股市 A&B ") + tail);
}

struct RequestCase {
    const char *name;
    const char *keyword;        // UTF-8, as typed
    const char *encodedWord;    // the word key's value in the request
};

// Keeps the test names stable from one build to the next.
void PrintTo(const RequestCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeywordRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(KeywordRequest, EncodesTheWholeWordAndNothingElse)
{
    const QString keyword = QString::fromUtf8(GetParam().keyword);
    const QString stored = KeywordFeed::address(endpoint, keyword, true);

    const QString request = KeywordFeed::requestAddress(stored);

    EXPECT_EQ(request, endpoint + QStringLiteral("?word=") + QString::fromUtf8(GetParam().encodedWord) + tail);
    const QUrl url(request);
    ASSERT_TRUE(url.isValid());
    const QUrlQuery query(url);
    // The second check is independent of the expected encoding: decoding must give the keyword
    // back with its outer blanks.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("word"), QUrl::FullyDecoded), QStringLiteral("title") + keyword);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("tn")), QStringLiteral("newsrss"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("rn")), QStringLiteral("20"));
    // The word and the five keys of the tail. A raw & in "A&B" would split off a seventh item.
    EXPECT_EQ(query.queryItems().size(), 6);
}

// Where the keyword holds the tail itself, the word must run on to the last one; where it holds
// "?word=", the first one starts the word. A typed %E4 is plain text and becomes %25E4, not a byte
// of a character.
INSTANTIATE_TEST_SUITE_P(Keywords, KeywordRequest, ::testing::Values(
    RequestCase{"Chinese", "股市", "title%E8%82%A1%E5%B8%82"},
    RequestCase{"Blanks", " two words ", "title%20two%20words%20"},
    RequestCase{"Ampersand", "A&B", "titleA%26B"},
    RequestCase{"Hash", "C#", "titleC%23"},
    RequestCase{"Plus", "C++", "titleC%2B%2B"},
    RequestCase{"Percent", "100%", "title100%25"},
    RequestCase{"PercentEncodedText", "%E4%B8%AD", "title%25E4%25B8%25AD"},
    RequestCase{"QueryCharacters", "a=b?c/d", "titlea%3Db%3Fc%2Fd"},
    RequestCase{"TailInsideKeyword", "x&tn=newsrss&sr=0&cl=2&rn=20&ct=0",
                "titlex%26tn%3Dnewsrss%26sr%3D0%26cl%3D2%26rn%3D20%26ct%3D0"},
    RequestCase{"WordKeyInsideKeyword", "?word=y", "title%3Fword%3Dy"},
    RequestCase{"Unreserved", "safe-._~", "titlesafe-._~"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeywordRequest, LeavesOtherAddressesAlone)
{
    // The address ending in # has both the word key and the tail, yet does not match because the
    // tail is no longer last.
    const QStringList others = {
        QStringLiteral("https://feeds.example/rss?a=1&b=中文"),
        QStringLiteral("https://news.example/ns?word=股市"),                       // no fixed tail
        QStringLiteral("https://news.example/ns?q=1") + tail,                   // no word key
        QStringLiteral("https://news.example/ns?word=x") + tail + QStringLiteral("#"),
        QStringLiteral("/home/user/feed.xml"),
        QString(),
    };
    for (const QString &address : others)
        EXPECT_EQ(KeywordFeed::requestAddress(address), address);
}

TEST(KeywordRequest, KeepsTheEndpointAsStored)
{
    // The endpoint is taken from the stored text, port and path included, not from a built-in one.
    const QString stored = QStringLiteral("http://other.example:8080/s/ns?word=A B") + tail;
    EXPECT_EQ(KeywordFeed::requestAddress(stored),
              QStringLiteral("http://other.example:8080/s/ns?word=A%20B") + tail);
}

} // namespace
} // namespace hyt::test
