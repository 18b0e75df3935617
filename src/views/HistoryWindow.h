#pragma once

#include "platform/TimeSlicer.h"
#include "store/DatabaseView.h"
#include "store/HistoryQuery.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace hyt {

class HistorySearch;
class ItemOpener;

// The history window "Dialog": searches every stored item by title text,
// source and day, lists what it finds with viewed titles in red, and opens an
// item on a double-click. Modeless, fixed size, no taskbar button; it deletes
// itself when closed.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        ItemOpener *opener = nullptr;
    };

    // Design size of the inner area, in pixels (9690 by 6525 twips).
    static constexpr int kDesignWidth = 646;
    static constexpr int kDesignHeight = 435;

    // Also the load handler: today's date, the source names, an empty list.
    explicit HistoryWindow(const Services &services, QWidget *parent = nullptr);
    ~HistoryWindow() override;

private:
    void buildControls();
    void buildList();
    void fillSources();
    QString chosenSourceId();
    void query();
    void addRows(const QList<HistoryQuery::Row> &found);
    bool listFound();
    void showCount(int rows);
    void openRow(QTreeWidgetItem *item);

    Services m_services;
    DatabaseView m_data2;   // the sources
    HistorySearch *m_search = nullptr;   // the result rows
    // Rows found go into the list in a turn of their own, at most this long
    // after they were found and no more often (but for the search's last):
    // each addition lays out and paints the whole list again.
    static constexpr std::chrono::milliseconds kRepaint{100};
    QList<QTreeWidgetItem *> m_unlisted;
    TimeSlicer m_listing;

    QLineEdit *m_text1 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QDateEdit *m_dtPicker1 = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_label5 = nullptr;
};

} // namespace hyt
