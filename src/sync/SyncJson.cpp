/*
 * Guards and loosens the reading of JSON: parse() measures the nesting over the raw bytes before
 * Qt's parser sees them, and the value readers accept several spellings of one value. text() and
 * flag() fall back on integer(), so its limits hold for them too. A value that does not fit gives
 * std::nullopt, never a default.
 */
#include "sync/SyncJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace hyt {

namespace {

// Doubles hold integers exactly up to 2^53.
constexpr double kLargestExact = 9007199254740992.0;

// Brackets inside strings do not count, so escapes have to be followed to find where a string
// ends. Exactly maxDepth levels pass and one more is refused. Unbalanced brackets are left for the
// parser to report.
bool nestsWithin(const QByteArray &bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<QJsonValue> SyncJson::parse(const QByteArray &bytes, QString *error)
{
    if (!nestsWithin(bytes, kMaxDepth)) {
        if (error)
            *error = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString() + QStringLiteral(" at byte ") + QString::number(parseError.offset);
        return std::nullopt;
    }
    // A QJsonDocument holds an object or an array at its top, so what is no object is read as an
    // array.
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(document.array());
}

bool SyncJson::looksLikeJson(const QByteArray &bytes)
{
    // Only the first 64 bytes are looked at, so a long web page is not copied; a longer run of
    // leading blanks gives false.
    const QByteArray start = bytes.left(64).trimmed();
    return start.startsWith('{') || start.startsWith('[');
}

std::optional<qint64> SyncJson::integer(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 3.0 is taken as 3, while 2.5 is refused. The size is checked before the cast, which is
        // undefined for a double outside qint64's range.
        if (std::trunc(number) != number || std::fabs(number) > kLargestExact)
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<QString> SyncJson::text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (const std::optional<qint64> number = integer(value))
        return QString::number(*number);
    return std::nullopt;
}

std::optional<bool> SyncJson::flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString word = value.toString().trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("t"))
            return true;
        if (word == QLatin1String("false") || word == QLatin1String("f"))
            return false;
    }
    // Numbers and strings such as "1" end up here; 2 is neither true nor false and gives
    // std::nullopt.
    if (const std::optional<qint64> number = integer(value); number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

} // namespace hyt
