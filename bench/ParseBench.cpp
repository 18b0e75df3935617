// Reading hostile documents (bytes to RssDocument), and turning item dates
// into their local day as every stored item does.
#include "feeds/BoundedXmlReader.h"
#include "feeds/FeedReader.h"
#include "feeds/ItemDate.h"
#include "feeds/PageFeedLinks.h"
#include "support/HostileFeeds.h"
#include "support/RssBuilder.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace hyt;

namespace {

void readHostile(benchmark::State &state, const QByteArray &bytes, const QByteArray &httpCharset = {})
{
    for (auto _ : state) {
        const auto document = FeedReader::readBytes(bytes, httpCharset);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadDeepNesting(benchmark::State &state)
{
    readHostile(state, test::deeplyNestedFeed(58000));
}

void BM_ReadBlanksInDeclaration(benchmark::State &state)
{
    readHostile(state, test::blanksInDeclarationFeed(300000));
}

void BM_ReadManyAttributes(benchmark::State &state)
{
    readHostile(state, test::manyAttributesFeed(80000));
}

void BM_ReadEntityBomb(benchmark::State &state)
{
    readHostile(state, test::entityBombFeed());
}

void BM_ReadDeepJson(benchmark::State &state)
{
    readHostile(state, test::deeplyNestedJsonFeed(1000000));
}

// The most items 16 MiB of JSON Feed can hold: empty objects.
void BM_ReadJsonFeedOfEmptyItems(benchmark::State &state)
{
    const QByteArray head = "{\"version\": \"https://jsonfeed.org/version/1.1\", \"items\": [";
    const QByteArray bytes = head + QByteArray("{},").repeated((16 * 1024 * 1024 - head.size() - 4) / 3) + "{}]}";
    readHostile(state, bytes);
    state.counters["items"] = double(FeedReader::readBytes(bytes)->items.size());
}

void BM_ReadGbkClaimedUtf8(benchmark::State &state)
{
    readHostile(state, test::undeclaredGbkFeed(), "utf-8");
}

void BM_ReadUtf8ClaimedGbk(benchmark::State &state)
{
    readHostile(state, test::undeclaredUtf8Feed(), "gbk");
}

// What the bounds cost an ordinary feed.
void BM_ReadOrdinaryFeed(benchmark::State &state)
{
    readHostile(state, test::rssDocumentOf(QStringLiteral("央行宣布下调存款准备金率 "), 5000));
}

// The worst that stays within the attribute bound: 16 MiB of start tags with
// as many attributes as allowed, named alike up to their last characters.
void BM_ReadTagsAtTheAttributeBound(benchmark::State &state)
{
    const QByteArray prefix(state.range(0), 'n');
    QByteArray tag = "<t";
    for (int i = 0; i < BoundedXmlReader::kMaxAttributes; ++i)
        tag += ' ' + prefix + QByteArray::number(i) + "=\"\"";
    tag += "/>";
    const QByteArray bytes = "<rss><channel>" + tag.repeated(16 * 1024 * 1024 / tag.size()) + "</channel></rss>";
    readHostile(state, bytes);
}

// A page of the scan's whole bound, one attribute value of '&'s: each '&'
// looks for its ';' only as far as a reference goes. The goal is under 50 ms.
void BM_PageFeedLinksAmpersands(benchmark::State &state)
{
    const QByteArray page = "<html><head><meta content=\"" + QByteArray(PageFeedLinks::kMaxScanBytes - 128, '&') + "\">"
        + "<link rel=alternate type=application/rss+xml href=/rss.xml></head></html>";
    for (auto _ : state)
        benchmark::DoNotOptimize(PageFeedLinks::find(page, QUrl(QStringLiteral("http://127.0.0.1/"))));
    state.SetBytesProcessed(state.iterations() * page.size());
}

// Dates as real feeds write them, a few the reader rejects among them.
const QStringList &dateTexts()
{
    static const QStringList texts = {
        QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800"), QStringLiteral("Tue, 22 Dec 2026 00:30:00 GMT"),
        QStringLiteral("22 Dec 2026 16:00:00 +0000"),      QStringLiteral("2026-12-22T08:00:00+08:00"),
        QStringLiteral("2026-12-22 23:59:59"),             QStringLiteral("2026年12月22日 08:30"),
        QStringLiteral("Wed, 22 Jul 2026 03:59:00 EDT"),   QStringLiteral("yesterday"),
    };
    return texts;
}

void BM_ItemDateLocalDay(benchmark::State &state)
{
    const QStringList &texts = dateTexts();
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(ItemDate::localDay(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

// The common case: an RFC 822 date with a numeric zone.
void BM_ItemDateRfc822(benchmark::State &state)
{
    const QString text = QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800");
    for (auto _ : state)
        benchmark::DoNotOptimize(ItemDate::localDay(text));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ReadDeepNesting)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBlanksInDeclaration)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadManyAttributes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOrdinaryFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTagsAtTheAttributeBound)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadEntityBomb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDeepJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadJsonFeedOfEmptyItems)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadGbkClaimedUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadUtf8ClaimedGbk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFeedLinksAmpersands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemDateLocalDay)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ItemDateRfc822)->Unit(benchmark::kNanosecond);
