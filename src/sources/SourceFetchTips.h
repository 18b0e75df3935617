#pragma once

#include "feeds/SourceFetchLog.h"

#include <QObject>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace hyt {

// Shows on each row of the sources list how its source's last fetch went,
// without any message box: a tooltip (when, how many items were read and how
// many were new, or why it failed) and the whole row in grey after a failure.
// Rows get it as they are added, and again whenever the log records their
// address. The row's address is its column 1.
class SourceFetchTips : public QObject {
    Q_OBJECT
public:
    static const QColor &failedColour();

    // Attaches to `list`, and is owned by it; `log` may be null (nothing fetched yet).
    SourceFetchTips(QTreeWidget *list, SourceFetchLog *log);

    // The tooltip's plain text.
    static QString text(const std::optional<SourceFetchResult> &last);

private:
    void showOn(QTreeWidgetItem *row) const;
    void recorded(const QString &address);

    QTreeWidget *m_list;
    SourceFetchLog *m_log;
};

} // namespace hyt
