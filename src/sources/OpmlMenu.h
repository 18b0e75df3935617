#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTreeWidget;

namespace hyt {

class FileDialogs;
class MessageBoxes;

// The sources list's context menu: "导入OPML…" and "导出OPML…". Each says
// in a message box how it went; after an import the list is rebuilt.
class OpmlMenu : public QObject {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        FileDialogs *files = nullptr;
        MessageBoxes *boxes = nullptr;
        std::function<void()> sourcesChanged;
    };

    // Attaches to `list`, whose context menu it becomes; owned by the list.
    OpmlMenu(QTreeWidget *list, Services services);

private:
    void showMenu(const QPoint &at);
    void importOpml();
    void exportOpml();
    void tell(const QString &text);

    QTreeWidget *m_list;
    Services m_services;
    QAction *m_import;
    QAction *m_export;
};

} // namespace hyt
