#include "store/HistoryQuery.h"

#include "store/CaseFolding.h"
#include "store/DatabaseView.h"
#include "store/ItemTable.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace hyt {

namespace {

// A set element of the title pattern: one character when lo == hi.
struct CodeRange {
    char32_t lo;
    char32_t hi;
};

constexpr char32_t kCaret = U'^';
constexpr char32_t kDash = U'-';

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The compared text is folded (hyt_fold): a literal stands for its folding.
QString literal(char32_t c)
{
    char32_t folded[3];
    const int count = CaseFolding::fold(c, folded);
    return QString::fromUcs4(folded, count);
}

// A set element's single-character folding, when it differs.
std::optional<char32_t> foldedForm(char32_t c)
{
    char32_t folded[3];
    if (CaseFolding::fold(c, folded) == 1 && folded[0] != c)
        return folded[0];
    return std::nullopt;
}

QList<CodeRange> setRanges(const QList<char32_t> &content)
{
    QList<CodeRange> ranges;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (i + 2 < content.size() && content.at(i + 1) == kDash) {
            ranges.append({content.at(i), content.at(i + 2)});
            i += 2;
        } else {
            ranges.append({content.at(i), content.at(i)});
        }
    }
    return ranges;
}

// The compared text is folded: a set's capitals stand for their foldings there.
void addOtherCases(QList<CodeRange> &ranges)
{
    const qsizetype given = ranges.size();
    for (qsizetype i = 0; i < given; ++i) {
        const CodeRange range = ranges.at(i);
        const char32_t lo = std::max(range.lo, U'A');
        const char32_t hi = std::min(range.hi, U'Z');
        if (lo <= hi)
            ranges.append({lo + 32, hi + 32});
        if (range.lo == range.hi) {
            if (const auto other = foldedForm(range.lo))
                ranges.append({*other, *other});
        }
    }
}

// In a GLOB set a leading '^' negates. For ranges that all start with it:
// the rest of each range, then '^' itself when any of them holds it.
QList<CodeRange> caretLast(const QList<CodeRange> &ranges)
{
    QList<CodeRange> rest;
    bool caret = false;
    for (const CodeRange &range : ranges) {
        caret = caret || range.hi >= kCaret;
        if (range.hi > kCaret)
            rest.append({kCaret + 1, range.hi});
    }
    if (caret)
        rest.append({kCaret, kCaret});
    return rest;
}

QString globSet(QList<CodeRange> ranges, bool negated)
{
    addOtherCases(ranges);
    if (ranges.isEmpty())
        return negated ? QStringLiteral("?") : QString();
    // A '-' in the first place stands for itself.
    std::stable_partition(ranges.begin(), ranges.end(),
                          [](const CodeRange &r) { return r.lo == kDash && r.hi == kDash; });
    if (!negated && ranges.front().lo == kCaret) {
        const auto other = std::find_if(ranges.begin(), ranges.end(), [](const CodeRange &r) { return r.lo != kCaret; });
        if (other != ranges.end()) {
            std::iter_swap(ranges.begin(), other);
        } else {
            ranges = caretLast(ranges);
            // Only reversed ranges: a set nothing falls in.
            if (ranges.isEmpty())
                return QStringLiteral("[b-a]");
            if (ranges.size() == 1)
                return QStringLiteral("^");
        }
    }
    QString set = negated ? QStringLiteral("[^") : QStringLiteral("[");
    for (const CodeRange &range : std::as_const(ranges)) {
        set += text(range.lo);
        if (range.hi != range.lo)
            set += QLatin1Char('-') + text(range.hi);
    }
    return set + QLatin1Char(']');
}

// A zoned date text names its day in its own zone, and the reader stores the
// local day of the same instant: zones of up to 99:59 are read and local ones
// lie within 16 hours, so the two days are at most five days apart.
constexpr int kFurthestDays = 5;

QVariant dayText(const QDate &day)
{
    return day.isValid() ? QVariant(day.toString(Qt::ISODate)) : QVariant();
}

// Days the reader cannot write as yyyy-mm-dd bound nothing.
QVariant boundText(const QDate &day, int days)
{
    if (!day.isValid())
        return {};
    const QString text = day.addDays(days).toString(Qt::ISODate);
    if (text.size() == 10)
        return text;
    return days < 0 ? QStringLiteral("0000-00-00") : QStringLiteral("9999-99-99");
}

} // namespace

HistoryQuery::HistoryQuery(const QString &titlePattern, const QString &sourceId, const QDate &day)
{
    QStringList conditions;
    if (!titlePattern.isEmpty())
        conditions << ItemTable::titleMatches(QLatin1Char('*') + globPattern(titlePattern) + QLatin1Char('*'), m_binds);
    if (!sourceId.isEmpty())
        conditions << ItemTable::ofSource(sourceId, m_binds);
    // No day finds nothing: NULL matches no date.
    conditions << ItemTable::onDay(dayText(day), boundText(day, -kFurthestDays), boundText(day, kFurthestDays), m_binds);
    m_select = ItemTable::searchSelect(conditions);
}

bool HistoryQuery::run(DatabaseView &items) const
{
    items.setRecordSource(m_select);
    return items.refreshWith(m_binds);
}

HistoryQuery::Row HistoryQuery::rowOf(const QSqlRecord &record)
{
    const ItemTable::Item item = ItemTable::itemOf(record);
    return {{item.title, item.link, item.author, item.date}, item.viewed};
}

QString HistoryQuery::globPattern(const QString &titlePattern)
{
    const QList<uint> ucs4 = titlePattern.toUcs4();
    const QList<char32_t> chars(ucs4.begin(), ucs4.end());
    QString glob;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars.at(i);
        if (c == U'#') {
            glob += QStringLiteral("[0-9]");
            continue;
        }
        if (c != U'[') {
            glob += literal(c);
            continue;
        }
        const qsizetype close = chars.indexOf(U']', i + 1);
        // An unclosed '[' is an ordinary character.
        if (close < 0) {
            glob += QStringLiteral("[[]");
            continue;
        }
        QList<char32_t> content = chars.mid(i + 1, close - i - 1);
        const bool negated = !content.isEmpty() && content.front() == U'!';
        if (negated)
            content.removeFirst();
        glob += globSet(setRanges(content), negated);
        i = close;
    }
    return glob;
}

} // namespace hyt
