#include "views/HistoryWindow.h"

#include "widgets/ListColumns.h"
#include "widgets/ListRows.h"
#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"
#include "store/HistoryQuery.h"
#include "store/HistorySearch.h"
#include "store/SourceTable.h"
#include "views/DayEdit.h"
#include "views/ItemOpener.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <iterator>
#include <utility>

namespace hyt {

namespace {

using Looks = WindowConventions;

QLabel *label(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}


} // namespace

HistoryWindow::HistoryWindow(const Services &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_listing({.spacing = kRepaint}, [this] { return listFound(); })
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("查询历史记录"));
    Looks::makeToolWindow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kDesignWidth, kDesignHeight);
    SkinWindow(this);
    buildControls();

    m_data2.setDatabaseName(m_services.databasePath);
    fillSources();
    m_search = new HistorySearch(m_services.databasePath, this);
    connect(m_search, &HistorySearch::rowsFound, this, &HistoryWindow::addRows);
    connect(m_search, &HistorySearch::finished, this, &HistoryWindow::showCount);
}

HistoryWindow::~HistoryWindow()
{
    // Items still waiting have no parent and belong to this window; those already in the list are
    // deleted by the list.
    qDeleteAll(m_unlisted);
}

void HistoryWindow::buildControls()
{
    QLabel *title = label(this, "Label2", QStringLiteral("标题:"), Twips::rect(240, 240, 495, 255));
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(Twips::rect(840, 120, 2055, 350));
    Looks::nameAfter(m_text1, title);

    QLabel *source = label(this, "Label3", QStringLiteral("RSS源:"), Twips::rect(3120, 240, 615, 255));
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setGeometry(Twips::rect(3720, 160, 1695, 300));
    Looks::nameAfter(m_combo1, source);
    m_combo1->setEditable(true);
    // What the user types is a search, not a new entry, and is not completed.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    // Making the box editable gave it a completer, so this has to follow setEditable(true).
    m_combo1->setCompleter(nullptr);

    QLabel *day = label(this, "Label1", QStringLiteral("日期:"), Twips::rect(5640, 225, 495, 255));
    m_dtPicker1 = new DayEdit(QDate::currentDate(), this);
    m_dtPicker1->setObjectName(QStringLiteral("DTPicker1"));
    m_dtPicker1->setGeometry(Twips::rect(6240, 120, 1695, 350));
    Looks::nameAfter(m_dtPicker1, day);
    m_dtPicker1->setCalendarPopup(true);
    m_dtPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto *ok = new QPushButton(QStringLiteral("查询"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(Twips::rect(8160, 60, 1215, 495));
    // Enter in the title or source box runs the query.
    ok->setAutoDefault(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &HistoryWindow::query);

    buildList();

    Looks::setTextColour(label(this, "Label4", QStringLiteral("红色标题为已查看。"), Twips::rect(360, 6240, 2055, 255)),
                         Looks::kDarkRed);
    m_label5 = label(this, "Label5", QString(), Twips::rect(2040, 6240, 3375, 255));
    Looks::setTextColour(m_label5, Looks::kLinkBlue);
}

void HistoryWindow::buildList()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setGeometry(Twips::rect(120, 600, 9375, 5535));
    m_list->setAccessibleName(QStringLiteral("查询结果"));
    Looks::setUpReportList(m_list, {{u"标题", 4500}, {u"链接", 2000}, {u"作者", 1000}, {u"日期", 1500}});
    Looks::openRowsWith(m_list, [this](QTreeWidgetItem *item) { openRow(item); });
}

void HistoryWindow::fillSources()
{
    for (const SourceTable::Source &source : SourceTable(m_data2).all())
        m_combo1->addItem(source.name);
    // Adding the first name to an empty box selects it. Index -1 undoes that and leaves the text
    // empty, so a query has no source condition until the user enters one.
    m_combo1->setCurrentIndex(-1);
}

// A text naming no source gives no source condition.
QString HistoryWindow::chosenSourceId()
{
    const QString name = m_combo1->currentText();
    return name.isEmpty() ? QString() : SourceTable(m_data2).idOfName(name);
}

// The store is searched on the search's own thread while this loop runs on:
// the window answers meanwhile, and a query started then replaces this one.
// The handler returns when the list is complete, as a query always ended.
void HistoryWindow::query()
{
    // A new list: its first rows need not wait for the last ones of the old.
    m_listing.stop();
    qDeleteAll(std::exchange(m_unlisted, {}));
    ListRows::clear(m_list);
    const HistoryQuery selection(m_text1->text(), chosenSourceId(), m_dtPicker1->date());
    m_search->start(selection);
    const QPointer<HistoryWindow> alive(this);
    QEventLoop untilDone;
    connect(m_search, &HistorySearch::finished, &untilDone, &QEventLoop::quit);
    connect(&m_listing, &TimeSlicer::turned, &untilDone, &QEventLoop::quit);
    connect(m_search, &QObject::destroyed, &untilDone, &QEventLoop::quit);
    while (alive && (m_search->isRunning() || !m_unlisted.isEmpty()))
        untilDone.exec();
}

void HistoryWindow::addRows(const QList<HistoryQuery::Row> &found)
{
    for (const HistoryQuery::Row &row : found) {
        auto *item = new QTreeWidgetItem(row.texts);
        if (row.viewed)
            item->setForeground(0, Looks::kViewedRed);
        m_unlisted.append(item);
    }
    m_listing.wake();
}

bool HistoryWindow::listFound()
{
    m_list->addTopLevelItems(std::exchange(m_unlisted, {}));
    return false;
}

void HistoryWindow::showCount(int rows)
{
    m_label5->setText(QStringLiteral("共%1条记录").arg(rows));
    // The last rows go in at once, in a turn of their own: no rows follow
    // them that waiting would spare a repaint for.
    if (!m_unlisted.isEmpty()) {
        m_listing.stop();
        m_listing.wake();
    }
}

void HistoryWindow::openRow(QTreeWidgetItem *item)
{
    if (!item || !m_services.opener)
        return;
    // The link is also the key by which the item is marked as viewed. The row's colour is not
    // changed here; it is set when a query builds the row.
    const QString link = item->text(1);
    m_services.opener->OpenLink(link);
    m_services.opener->MarkItemRead(link);
}

} // namespace hyt
