#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTreeWidget;

namespace hyt {

class FileDialogs;
class MessageBoxes;
class OpmlImports;

// The sources list's context menu: "导入OPML…" and "导出OPML…", then the
// window's further entries, if any, after a separator. Each OPML entry says
// in a box that does not wait how it went; after an import the list is rebuilt.
// An import is the run's (OpmlImports): its entry is disabled while one runs,
// and one that ended while no list was open is reported when the next one opens.
// Without OpmlImports an import runs at once.
class OpmlMenu : public QObject {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        FileDialogs *files = nullptr;
        MessageBoxes *boxes = nullptr;
        std::function<void()> sourcesChanged;
        OpmlImports *imports = nullptr;
        QList<QAction *> more;
    };

    // Attaches to `list`, whose context menu it becomes; owned by the list.
    OpmlMenu(QTreeWidget *list, Services services);

private:
    void showMenu(const QPoint &at);
    void importOpml();
    void imported();
    void exportOpml();
    void tell(const QString &text);

    QTreeWidget *m_list;
    Services m_services;
    OpmlImports *m_imports;
    QAction *m_import;
    QAction *m_export;
};

} // namespace hyt
