#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hyt {

// Reads an aggregator's JSON answers under our own bounds, and their values
// leniently typed: servers send numbers and flags as strings as often as not.
class SyncJson {
public:
    // Deeper nesting than any answer of a sync service has is refused unread.
    static constexpr int kMaxDepth = 32;

    // The document's top value, or std::nullopt (with the reason in `error`)
    // when it is no JSON or nests deeper than kMaxDepth.
    static std::optional<QJsonValue> parse(const QByteArray &bytes, QString *error);
    // Whether bytes that failed to parse were meant as JSON (an object or an
    // array), rather than a web page or plain text.
    static bool looksLikeJson(const QByteArray &bytes);

    // An integral number, or a string holding one; nothing else.
    static std::optional<qint64> integer(const QJsonValue &value);
    // A string, or a number written out.
    static std::optional<QString> text(const QJsonValue &value);
    // true/false, 1/0, or a string of either.
    static std::optional<bool> flag(const QJsonValue &value);
};

} // namespace hyt
