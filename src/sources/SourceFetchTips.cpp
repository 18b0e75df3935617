#include "sources/SourceFetchTips.h"

#include "sources/FetchFailureText.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace hyt {

namespace {

constexpr int kAddressColumn = 1;

} // namespace

const QColor &SourceFetchTips::failedColour()
{
    static const QColor grey(128, 128, 128);
    return grey;
}

SourceFetchTips::SourceFetchTips(QTreeWidget *list, SourceFetchLog *log)
    : QObject(list)
    , m_list(list)
    , m_log(log)
{
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (parent.isValid())
            return;
        // The view has just been told of these rows and paints them as they are now:
        // a change signal a cell would cost more than the rest of the fill.
        const QSignalBlocker unseen(m_list->model());
        for (int i = first; i <= last; ++i)
            showOn(m_list->topLevelItem(i));
    });
    if (log)
        connect(log, &SourceFetchLog::recorded, this, &SourceFetchTips::recorded);
}

QString SourceFetchTips::text(const std::optional<SourceFetchResult> &last)
{
    if (!last)
        return QStringLiteral("本次运行尚未读取");
    const QString when = QStringLiteral("上次读取：") + last->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (last->failure.failed())
        return when + QStringLiteral("\n失败：") + FetchFailureText::of(last->failure);
    return when + QStringLiteral("\n读取 %1 条，新增 %2 条").arg(last->itemsRead).arg(last->newItems);
}

void SourceFetchTips::showOn(QTreeWidgetItem *row) const
{
    if (!row)
        return;
    const std::optional<SourceFetchResult> last =
        m_log ? m_log->last(row->text(kAddressColumn)) : std::optional<SourceFetchResult>();
    // Not a change the list's handlers should see: a tick would be written back.
    const QSignalBlocker quiet(m_list);
    const QString tip = text(last);
    // The whole row: a source without a name shows only its address.
    const QBrush ink = last && last->failure.failed() ? QBrush(failedColour()) : QBrush();
    for (int column = 0; column < row->columnCount(); ++column) {
        row->setToolTip(column, tip);
        row->setForeground(column, ink);
    }
}

void SourceFetchTips::recorded(const QString &address)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->text(kAddressColumn) == address)
            showOn(row);
    }
}

} // namespace hyt
