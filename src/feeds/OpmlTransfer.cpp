#include "feeds/OpmlTransfer.h"

#include "feeds/OpmlReader.h"
#include "feeds/OpmlWriter.h"
#include "store/DatabaseView.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hyt {

namespace {

const QString kName = QStringLiteral("bt");
const QString kAddress = QStringLiteral("lj");
const QString kUpdate = QStringLiteral("gx");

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

    DatabaseView sources;
    sources.setDatabaseName(databasePath);
    sources.setRecordSource(QStringLiteral("rssid"));
    if (!sources.refresh())
        return failed(QStringLiteral("无法打开数据库"));
    Outcome outcome;
    DatabaseView::Transaction transaction(sources);
    for (const OpmlSource &feed : *feeds) {
        sources.findFirst(kAddress, feed.address);
        if (!sources.noMatch()) {
            ++outcome.existing;
            continue;
        }
        if (!sources.addNew())
            return failed(QStringLiteral("无法写入数据库"));
        sources.setValue(kName, feed.name);
        sources.setValue(kAddress, feed.address);
        sources.setValue(kUpdate, -1);
        if (!sources.update()) {
            sources.cancelUpdate();
            return failed(QStringLiteral("无法写入数据库"));
        }
        ++outcome.added;
    }
    if (!transaction.commit())
        return failed(QStringLiteral("无法写入数据库"));
    outcome.ok = true;
    return outcome;
}

OpmlTransfer::Outcome OpmlTransfer::exportFile(const QString &databasePath, const QString &opmlPath)
{
    DatabaseView sources;
    sources.setDatabaseName(databasePath);
    sources.setRecordSource(QStringLiteral("rssid"));
    if (!sources.refresh())
        return failed(QStringLiteral("无法打开数据库"));
    QList<OpmlSource> feeds;
    for (; !sources.isEof(); sources.moveNext())
        feeds.append({sources.value(kName).toString(), sources.value(kAddress).toString()});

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
