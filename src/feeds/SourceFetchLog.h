#pragma once

#include "platform/FetchResult.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace hyt {

// What the last fetch of a source brought.
struct SourceFetchResult {
    QDateTime when;
    int itemsRead = 0;
    int newItems = 0;
    // Why nothing could be read, in plain Chinese; empty for a success.
    QString failure;
};

// The last fetch of every source, by address, kept in memory for the run:
// nothing is ever shown in a message box, but a failure must not vanish.
// Recorded by the update cycle's passes and by showing a source.
class SourceFetchLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void record(const QString &address, const SourceFetchResult &result);
    std::optional<SourceFetchResult> last(const QString &address) const;

    // The failure texts.
    static QString cannotConnect() { return QStringLiteral("无法连接"); }
    static QString timedOut() { return QStringLiteral("超时(30秒)"); }
    static QString notAFeed() { return QStringLiteral("不是RSS/Atom文档"); }
    static QString serverError(int status) { return QStringLiteral("服务器错误 %1").arg(status); }
    static QString tooLarge() { return QStringLiteral("文件过大"); }
    static QString badAddress() { return QStringLiteral("地址无效"); }
    static QString noFile() { return QStringLiteral("文件不存在"); }
    static QString unreadable() { return QStringLiteral("无法读取文件"); }
    // The text for a failed load; empty for a successful one.
    static QString failureOf(const FetchResult &result);

Q_SIGNALS:
    void recorded(const QString &address);

private:
    QHash<QString, SourceFetchResult> m_last;
};

} // namespace hyt
