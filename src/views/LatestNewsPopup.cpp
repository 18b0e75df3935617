#include "views/LatestNewsPopup.h"

#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "widgets/ListColumns.h"
#include "widgets/ListRows.h"
#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"
#include "views/ItemOpener.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QShowEvent>
#include <QTreeWidget>

namespace hyt {

namespace {

// This column has zero width: it carries the link for openRow() without showing it.
constexpr int kLinkColumn = 2;

} // namespace

LatestNewsPopup::LatestNewsPopup(const Services &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("Dialog4"));
    setWindowTitle(QStringLiteral("最新资讯"));
    // A window of its own, so it gets a taskbar button even with a parent.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::px(6030), Twips::px(6510));
    // The window takes the palette's Base colour, the one item views use as background, so the
    // area around the list matches it.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls();
    // Must follow buildControls(), because it fills the list made there.
    Load();
}

void LatestNewsPopup::buildControls()
{
    // The strip comes from its owner: views do not depend on promotions.
    QWidget *strip = m_services.makeLinkStrip ? m_services.makeLinkStrip(this) : nullptr;
    if (!strip)
        strip = new QWidget(this);
    else if (strip->parentWidget() != this)
        strip->setParent(this);
    strip->setObjectName(QStringLiteral("vbgg1"));
    strip->setGeometry(Twips::rect(180, 0, 5685, 855));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setGeometry(Twips::rect(0, 840, 6015, 5295));
    m_list->setAccessibleName(QStringLiteral("最新资讯"));
    WindowConventions::setUpReportList(m_list);
    WindowConventions::openRowsWith(m_list, [this](QTreeWidgetItem *item) { openRow(item); });

    m_command1 = new QPushButton(QStringLiteral("查询历史记录●&RSS源添加查看"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(Twips::rect(1560, 6120, 2655, 375));
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, [this] {
        if (m_services.showMainWindow)
            m_services.showMainWindow();
    });
    // The new items are what the popup is for: Tab starts there, then the strip's links.
    QList<QWidget *> stops{m_list};
    for (QWidget *w = strip->nextInFocusChain(); strip->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            stops << w;
    }
    stops << m_command1;
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
}

void LatestNewsPopup::Load()
{
    SkinWindow(this);
    if (m_services.cycle)
        m_services.cycle->popupOpened();

    ListRows::clear(m_list);
    ListColumns::apply(m_list, {{u"最新资讯", 4500}, {u"rss源", 1200}, {u"链接", 0}});

    if (const NewItems *items = m_services.newItems) {
        // The rows as they stand now; a first sync lists tens of thousands,
        // made and added a slice a turn.
        QStringList cells;
        cells.reserve(3 * items->count());
        for (int row = 1; row <= items->count(); ++row)
            cells << items->cell(NewItems::Title, row) << items->cell(NewItems::SourceName, row) << items->cell(NewItems::Link, row);
        ListRows::append(m_list, items->count(), [cells](int index) { return new QTreeWidgetItem(cells.mid(3 * index, 3)); });
    }
    m_loaded = true;
}

void LatestNewsPopup::Unload()
{
    // Closing runs through both closeEvent() and done(); the cycle resumes once.
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_services.cycle)
        m_services.cycle->popupClosed();
    ListRows::clear(m_list);
}

void LatestNewsPopup::openRow(QTreeWidgetItem *item)
{
    if (!item || !m_services.opener)
        return;
    const QString link = item->text(kLinkColumn);
    // A row without a link has nothing to open and no key to mark an item by.
    if (link.isEmpty())
        return;
    m_services.opener->OpenLink(link);
    m_services.opener->MarkItemRead(link);
}

// On a screen 1080 high with a work area of 1040 from the top, the bottoms are 1079 and 1039,
// giving 40. With a taskbar at the side both are 1079, giving 0. The result is never negative.
int LatestNewsPopup::PopupBottomMargin(const QRect &screenGeometry, const QRect &availableGeometry)
{
    return qMax(0, screenGeometry.bottom() - availableGeometry.bottom());
}

QPoint LatestNewsPopup::placeFor(const QRect &screenGeometry, const QRect &availableGeometry, const QSize &frameSize)
{
    // Position plus size is used because QRect::right() and bottom() lie one pixel short of the
    // edge. A 410 by 470 frame on a 1920 by 1080 screen with a 40 pixel taskbar goes to 1510, 570.
    // Adding x and y keeps it on its own screen when that one does not start at 0, 0.
    const int left = screenGeometry.x() + screenGeometry.width() - frameSize.width();
    const int top = screenGeometry.y() + screenGeometry.height() - frameSize.height() -
                    PopupBottomMargin(screenGeometry, availableGeometry);
    return {left, top};
}

void LatestNewsPopup::place()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The frame's size is used rather than the inner size, so the title bar and borders also stay
    // on the screen.
    move(placeFor(screen->geometry(), screen->availableGeometry(), frameGeometry().size()));
}

void LatestNewsPopup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore from the taskbar is spontaneous; the window stays where the user left it.
    if (event->spontaneous())
        return;
    place();
    // The window manager's frame is known only once the window is up: place it again then.
    QTimer::singleShot(100, this, &LatestNewsPopup::place);
}

void LatestNewsPopup::closeEvent(QCloseEvent *event)
{
    Unload();
    QDialog::closeEvent(event);
}

// Esc ends a dialog through reject() and done(), so unloading in closeEvent() alone would not
// cover it.
void LatestNewsPopup::done(int result)
{
    Unload();
    QDialog::done(result);
}

} // namespace hyt
