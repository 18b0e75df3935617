/*
 * Moves feed sources between an OPML file and the database's source table, and words the result
 * for the user. Import reads and checks the whole file before it opens the database, so a refused
 * file never gets that far, and then adds all its sources under one transaction. Export goes the
 * other way and replaces the target file as a whole. Counts or an error travel in an Outcome,
 * which the report functions turn into text.
 */
#include "feeds/OpmlTransfer.h"

#include "feeds/OpmlReader.h"
#include "feeds/OpmlWriter.h"
#include "store/DatabaseView.h"
#include "store/SourceAddress.h"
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
    // read() sets the refusal before anything else, so it needs no initial value. The amount read
    // is limited again because the file can grow after its size was checked.
    OpmlReader::Refusal refusal;
    const std::optional<QList<OpmlSource>> feeds = OpmlReader::read(file.read(kMaxFileBytes + 1), &refusal);
    if (!feeds)
        return failed(refusal == OpmlReader::Refusal::OverBounds ? QStringLiteral("文件过大或嵌套过深")
                                                                  : QStringLiteral("不是OPML文档"));

    Outcome outcome;
    QList<SourceTable::NewSource> additions;
    additions.reserve(feeds->size());
    for (const OpmlSource &feed : *feeds) {
        // The test runs on the normalised address, so what is checked is also what is stored.
        const QString address = SourceAddress::normalised(feed.address);
        if (SourceAddress::isWeb(address))
            additions.append({feed.name, address, feed.updating});
        else
            ++outcome.skipped;
    }

    DatabaseView view;
    view.setDatabaseName(databasePath);
    SourceTable sources(view);
    if (!sources.open())
        return failed(QStringLiteral("无法打开数据库"));
    // Another program's lock is waited for as a pass waits for it, then named.
    DatabaseView::Transaction transaction(view);
    if (transaction.busy())
        return failed(QStringLiteral("数据库正被其他程序使用，请稍后再试"));
    // commit() is reached only when addAll() succeeded. On failure a fresh Outcome is returned, so
    // the skipped count gathered above is not reported.
    const SourceTable::Counts counts = sources.addAll(additions);
    if (!counts.ok || !transaction.commit())
        return failed(QStringLiteral("无法写入数据库"));
    outcome.added = counts.added;
    outcome.existing = counts.existing;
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
    Outcome outcome;
    QList<OpmlSource> feeds;
    for (const SourceTable::Source &source : sources.all()) {
        const OpmlSource feed{source.name, source.address, source.updating()};
        if (OpmlWriter::writes(feed))
            feeds.append(feed);
        else
            ++outcome.skipped;
    }

    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed export
    // leaves an existing file as it was. A failed write also makes commit() fail, which is why the
    // result of write() is not looked at.
    QSaveFile file(opmlPath);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("无法写入文件 ") + opmlPath);
    file.write(OpmlWriter::write(feeds));
    if (!file.commit())
        return failed(QStringLiteral("无法写入文件 ") + opmlPath);
    outcome.ok = true;
    // For an export `added` means sources written: of five sources with one the writer declines,
    // it is 4 and `skipped` is 1.
    outcome.added = int(feeds.size());
    return outcome;
}

QString OpmlTransfer::importReport(const Outcome &outcome)
{
    if (!outcome.ok)
        return QStringLiteral("导入OPML失败：") + outcome.error;
    // The skipped part is added only when something was skipped, so the closing full stop has to
    // come last.
    QString report = QStringLiteral("已导入 %1 个RSS源，%2 个已存在").arg(outcome.added).arg(outcome.existing);
    if (outcome.skipped > 0)
        report += QStringLiteral("，%1 个不是http或https地址，已跳过").arg(outcome.skipped);
    return report + QStringLiteral("。");
}

QString OpmlTransfer::exportReport(const Outcome &outcome)
{
    if (!outcome.ok)
        return QStringLiteral("导出OPML失败：") + outcome.error;
    QString report = QStringLiteral("已导出 %1 个RSS源").arg(outcome.added);
    if (outcome.skipped > 0)
        report += QStringLiteral("，%1 个没有地址，未导出").arg(outcome.skipped);
    return report + QStringLiteral("。");
}

} // namespace hyt
