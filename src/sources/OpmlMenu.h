#pragma once

#include "feeds/FeedWorker.h"
#include "feeds/OpmlTransfer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTreeWidget;

namespace hyt {

class FileDialogs;
class MessageBoxes;

// The sources list's context menu: "导入OPML…" and "导出OPML…", then the
// window's further entries, if any, after a separator. Each OPML entry says
// in a message box how it went; after an import the list is rebuilt.
// An import runs on the feeds' worker thread (after the documents already
// queued there), so a long list never holds up the window; its entry is
// disabled until it is done. Without a worker it runs at once.
class OpmlMenu : public QObject {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        FileDialogs *files = nullptr;
        MessageBoxes *boxes = nullptr;
        std::function<void()> sourcesChanged;
        FeedWorker *worker = nullptr;
        QList<QAction *> more;
    };

    // Attaches to `list`, whose context menu it becomes; owned by the list.
    OpmlMenu(QTreeWidget *list, Services services);
    // A running import still finishes; it is no longer reported.
    ~OpmlMenu() override;

private:
    void showMenu(const QPoint &at);
    void importOpml();
    void imported(const OpmlTransfer::Outcome &outcome);
    void exportOpml();
    void tell(const QString &text);

    QTreeWidget *m_list;
    Services m_services;
    QAction *m_import;
    QAction *m_export;
    CancelToken m_client;
};

} // namespace hyt
