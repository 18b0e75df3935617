#include "feeds/OpmlTransfer.h"

#include "feeds/OpmlReader.h"
#include "feeds/OpmlWriter.h"
#include "store/DatabaseView.h"
#include "store/SourceTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hyt {

namespace {

OpmlTransfer::Outcome failed(const QString &error)
{
    OpmlTransfer::Outcome outcome;
    outcome.error = error;
    return outcome;
}

} // namespace

OpmlTransfer::Outcome OpmlTransfer::importFile(const QString &databasePath, const QString &opmlPath)
{
    const QFileInfo info(opmlPath);
    if (!info.isFile())
        return failed(QStringLiteral("找不到文件 ") + opmlPath);
    if (info.size() > kMaxFileBytes)
        return failed(QStringLiteral("文件过大"));
    QFile file(opmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("无法读取文件 ") + opmlPath);
    const std::optional<QList<OpmlSource>> feeds = OpmlReader::read(file.read(kMaxFileBytes + 1));
    if (!feeds)
        return failed(QStringLiteral("不是OPML文档"));

    DatabaseView view;
    view.setDatabaseName(databasePath);
    SourceTable sources(view);
    if (!sources.open())
        return failed(QStringLiteral("无法打开数据库"));
    Outcome outcome;
    DatabaseView::Transaction transaction(view);
    for (const OpmlSource &feed : *feeds) {
        switch (sources.add(feed.name, feed.address, true)) {
        case SourceTable::Adding::Added:
            ++outcome.added;
            break;
        case SourceTable::Adding::Exists:
            ++outcome.existing;
            break;
        case SourceTable::Adding::Failed:
            return failed(QStringLiteral("无法写入数据库"));
        }
    }
    if (!transaction.commit())
        return failed(QStringLiteral("无法写入数据库"));
    outcome.ok = true;
    return outcome;
}

OpmlTransfer::Outcome OpmlTransfer::exportFile(const QString &databasePath, const QString &opmlPath)
{
    DatabaseView view;
    view.setDatabaseName(databasePath);
    SourceTable sources(view);
    if (!sources.open())
        return failed(QStringLiteral("无法打开数据库"));
    QList<OpmlSource> feeds;
    for (const SourceTable::Source &source : sources.all())
        feeds.append({source.name, source.address});

    QSaveFile file(opmlPath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("无法写入文件 ") + opmlPath);
    file.write(OpmlWriter::write(feeds));
    if (!file.commit())
        return failed(QStringLiteral("无法写入文件 ") + opmlPath);
    Outcome outcome;
    outcome.ok = true;
    outcome.added = int(feeds.size());
    return outcome;
}

} // namespace hyt
