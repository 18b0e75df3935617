/*
 * Builds the main window by hand at a fixed design size, then ties its controls, tray menu and
 * update cycle together with signals. The constructor creates the widgets and connections; Load
 * must follow, because it opens the state, records the layout, adds the tray icon and starts the
 * timers. Rows flow from the ingestion into the list, and an opened row goes through the link
 * opener and is then marked viewed. Closing either hides the window or ends the program, depending
 * on a flag that Exit sets and a stored setting.
 */
#include "mainwindow/MainWindow.h"

#include "mainwindow/OtherWindows.h"
#include "mainwindow/ProgramIcons.h"
#include "mainwindow/ProportionalLayout.h"
#include "platform/BrowserPane.h"
#include "widgets/LinkLabel.h"
#include "widgets/ListColumns.h"
#include "widgets/ListRows.h"
#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"
#include "store/ItemTable.h"
#include "store/SettingsTable.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

namespace hyt {

namespace {

using Looks = WindowConventions;

// Position and width are in twips, 15 to the pixel: a left of 5400 is pixel 360. Top and height
// are the same for the whole row and are given where the labels are built.
struct LinkLabelPlace {
    const char16_t *caption;
    int left;
    int width;
};

// Left to right they read 淘宝特卖, 商城导航, 天猫商城, 女装频道, 男装频道, 购物客.
constexpr LinkLabelPlace kLabel3[] = {
    {u"淘宝特卖", 5400, 855}, {u"商城导航", 6600, 855}, {u"天猫商城", 7800, 855},
    {u"购物客", 11400, 735},  {u"女装频道", 9000, 855}, {u"男装频道", 10200, 855},
};
// Indices into kLabel3, ordered by their left edge: 5400, 6600, 7800, 9000, 10200, 11400. Entry 3
// sits rightmost, so it comes last. The table itself must keep its order, since its index also
// names the label and picks its link from the settings.
constexpr std::size_t kLabel3LeftToRight[] = {0, 1, 2, 4, 5, 3};


} // namespace

// The state, shell and tray pointers are dereferenced here and must not be null; browser, others
// and itemViewed are tested before use and may be left unset. The resize may precede the controls
// because Qt holds back a hidden widget's resize event until it is shown, and resizeEvent needs
// m_picture1.
MainWindow::MainWindow(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_state(*services.state)
    , m_trayModule(*services.tray)
    , m_links(*services.shell)
{
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral("鸿阅台"));
    setWindowIcon(ProgramIcons::programIcon());
    resize(kDesignWidth, kDesignHeight);
    // Moves over the bare surface turn the link labels back to blue.
    setMouseTracking(true);
    buildControls();
    buildPictures();
    buildMenu();

    m_timer4.setObjectName(QStringLiteral("Timer4"));
    m_timer4.setInterval(3000);
    // A QTimer repeats by default, so the stop makes this a single shot. It comes before the
    // action, so an action that runs its own event loop, such as a prompt, is not started again
    // three seconds later. The action is looked up on firing and may be set until then.
    connect(&m_timer4, &QTimer::timeout, this, [this] {
        m_timer4.stop();
        if (m_timer4Action)
            m_timer4Action();
    });
    connect(&cycle(), &UpdateCycle::trayIconChanged, this, &MainWindow::TraySetIcon);
    m_trayModule.setPopupHooks([this] { return cycle().PopupPending() != 0; }, [this] { cycle().clearPopupPending(); },
                               [this] {
                                   if (m_services.others)
                                       m_services.others->showPopup();
                               });
    connect(&cycle(), &UpdateCycle::popupPendingChanged, this, [this](bool pending) { m_trayModule.watchHover(pending); });
}

MainWindow::~MainWindow() = default;

// Defined here because turning a LinkLabel pointer into a QLabel pointer needs the full class,
// which the header only forward-declares.
QLabel *MainWindow::Label1() const
{
    return m_label1;
}

void MainWindow::buildControls()
{
    auto *label2 = new QLabel(QStringLiteral("当前栏目:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(Twips::rect(120, 120, 855, 255));

    m_label1 = new LinkLabel(QString(), Looks::kDarkRed, Qt::ArrowCursor, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(Twips::rect(1080, 120, 2055, 255));
    m_label1->setFont(label2->font());
    // What the caption was to open was never settled; the opener refuses an empty link.
    connect(m_label1, &LinkLabel::clicked, this, [this] { OpenLink(QString()); });
    // It opens nothing, so it is no stop of Tab.
    m_label1->setFocusPolicy(Qt::NoFocus);

    auto *command3 = new QPushButton(QStringLiteral("历史记录"), this);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setGeometry(Twips::rect(3240, 50, 855, 375));
    connect(command3, &QPushButton::clicked, this, [this] {
        if (m_services.others)
            m_services.others->showHistory();
    });
    auto *command2 = new QPushButton(QStringLiteral("&RSS源"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setGeometry(Twips::rect(4320, 50, 855, 375));
    connect(command2, &QPushButton::clicked, this, [this] {
        if (m_services.others)
            m_services.others->showSources();
    });

    for (std::size_t i = 0; i < m_label3.size(); ++i) {
        m_label3[i] = new LinkLabel(QString::fromUtf16(kLabel3[i].caption), Looks::kLinkBlue, ProgramIcons::handCursor(), this);
        m_label3[i]->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        m_label3[i]->setGeometry(Twips::rect(kLabel3[i].left, 150, kLabel3[i].width, 255));
        // The link is looked up at the click, under the label's table index and not its place on
        // screen.
        connect(m_label3[i], &LinkLabel::clicked, this, [this, i] { OpenLink(m_services.settings.labelLinks.value(int(i))); });
        // Hovering only turns a label red; the window's mouseMoveEvent turns it back.
        connect(m_label3[i], &LinkLabel::hovered, m_label3[i], [label = m_label3[i]] { label->setColour(Looks::kHoverRed); });
    }
    auto *label4 = new LinkLabel(QStringLiteral("关于"), Looks::kLinkBlue, ProgramIcons::handCursor(), this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setGeometry(Twips::rect(12360, 150, 375, 225));
    connect(label4, &LinkLabel::clicked, this, [this] {
        if (m_services.others)
            m_services.others->showAbout();
    });
    // Tab takes the links as they read, left to right, after the buttons.
    QWidget *previous = command2;
    for (std::size_t i : kLabel3LeftToRight) {
        QWidget::setTabOrder(previous, m_label3[i]);
        previous = m_label3[i];
    }
    QWidget::setTabOrder(previous, label4);

    buildList();

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // In pixels the top is 487 and the height 97, which together make the design height of 584.
    m_picture1->setGeometry(Twips::rect(0, 7305, 12885, 1455));
    if (m_services.browser) {
        QWidget *browser = m_services.browser->widget();
        // Reparenting makes the browser widget a child of Picture1, so it moves with the pane and
        // is deleted with it if still its child.
        browser->setParent(m_picture1);
        browser->setObjectName(QStringLiteral("WebBrowser1"));
        browser->setGeometry(Twips::rect(0, 0, 12855, 1455));
    }
}

void MainWindow::buildList()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvItem"));
    m_list->setGeometry(Twips::rect(120, 480, 12675, 6855));
    m_list->setAccessibleName(QStringLiteral("当前栏目"));
    Looks::setUpReportList(m_list);
    // Column 1 holds the link, as filled in by showRows.
    Looks::openRowsWith(m_list, [this](QTreeWidgetItem *item) { openItem(item->text(1)); });
}

void MainWindow::buildPictures()
{
    // The order is the one trayIconChanged counts in: 0 for the program's icon, 1 for the blink.
    const QIcon looks[] = {ProgramIcons::programIcon(), ProgramIcons::alternateIcon()};
    for (std::size_t i = 0; i < m_picture2.size(); ++i) {
        m_picture2[i] = new QLabel(this);
        m_picture2[i]->setObjectName(QStringLiteral("Picture2(%1)").arg(i));
        m_picture2[i]->setPixmap(looks[i].pixmap(32, 32));
        m_picture2[i]->setProperty("icon", QVariant::fromValue(looks[i]));
        // An explicit hide keeps these labels hidden when the window is shown; they merely hold
        // the pictures for TraySetIcon.
        m_picture2[i]->hide();
    }
}

void MainWindow::buildMenu()
{
    m_trayMenu = new QMenu(QStringLiteral("Popup"), this);
    m_trayMenu->setObjectName(QStringLiteral("mnuTray"));
    QAction *show = m_trayMenu->addAction(QStringLiteral("查询历史记录●RSS源添加查看"));
    show->setObjectName(QStringLiteral("DKZC"));
    connect(show, &QAction::triggered, this, &MainWindow::bringUp);
    m_trayMenu->addSeparator()->setObjectName(QStringLiteral("mnuTraySep"));
    QAction *quit = m_trayMenu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("mnuTrayClose"));
    connect(quit, &QAction::triggered, this, &MainWindow::Exit);
}

// The state is opened before the first setting is read from it, and the tray icon is added before
// the cycle that makes it blink is started.
void MainWindow::Load()
{
    SkinWindow(this);
    m_exitRequested = false;
    m_ended = false;
    m_state.open();

    // Unreadable settings keep the program in the tray, where it can always be reached.
    m_startHidden = settingIsOn(SettingsTable::startHidden());

    // Must come before the window is first shown, while the controls still have their design
    // places, since later resizes scale from this record. Recorded at 859 pixels wide, a control
    // at x = 8 moves to 16 when the window is 1718 wide.
    ProportionalLayout::SaveLayout(this);
    m_trayModule.TrayAdd(this, m_trayMenu);
    m_trayModule.TraySetTip(QStringLiteral("鸿阅台"));

    // The list stays disabled until RssXmlPrase is first asked for a source.
    m_list->setEnabled(false);
    ListColumns::apply(m_list, {{u"标题", 6500}, {u"链接", 4200}, {u"作者", 1500}, {u"日期", 2000}});

    if (m_services.browser) {
        m_services.browser->navigate(QUrl(QStringLiteral("about:blank")));
        m_services.browser->setSilent(true);
        m_services.browser->navigate(QUrl(m_services.settings.bannerAddress));
    }

    cycle().start();
    m_timer4.start();
    if (m_startHidden)
        setWindowState(Qt::WindowMaximized);   // the first show, whenever it comes
    else
        showMaximized();
}

void MainWindow::bringUp()
{
    // hideIfMinimised leaves the window hidden but still minimised, so show alone would bring it
    // back minimised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

bool MainWindow::settingIsOn(const QString &name)
{
    // A setting the file does not hold is on.
    return SettingsTable(m_state.settings()).flag(name).value_or(true);
}

// A close is turned into a hide unless Exit asked for it or the setting is off. The event must be
// ignored, or Qt would go on to close the window.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_exitRequested && settingIsOn(SettingsTable::closeHides())) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
    end();
}

void MainWindow::Exit()
{
    // Set before close, or closeEvent could hide the window instead of ending the program.
    m_exitRequested = true;
    if (m_services.others)
        m_services.others->closeAll();
    close();
    // A window the platform could not make (Windows without a display, as
    // under Wine's null driver) closes without a close event: close() returns
    // at once and the program would never end.
    if (!m_ended) {
        hide();
        end();
    }
}

void MainWindow::end()
{
    // Once only: the platform's own close event may still come after Exit ended it.
    if (std::exchange(m_ended, true))
        return;
    Q_EMIT ended();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scaling comes first because dockBottomPane reads the height it gives the pane. In a
    // window 1168 pixels tall the pane becomes 194 high and is docked at 974.
    ProportionalLayout::ApplyLayout(this);
    dockBottomPane();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Moves over a child that passes them on (a button, the list's frame) reach here too.
    if (childAt(event->position().toPoint()))
        return;
    for (LinkLabel *label : m_label3)
        label->setColour(Looks::kLinkBlue);
}

void MainWindow::dockBottomPane()
{
    const int height = m_picture1->height();
    m_picture1->setGeometry(0, this->height() - height, width(), height);
}

// The hide is queued so that it runs after this state change has been handled, and hideIfMinimised
// checks the state again by then.
void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Minimised, the program lives on in the tray only.
    if (isMinimized())
        QMetaObject::invokeMethod(this, &MainWindow::hideIfMinimised, Qt::QueuedConnection);
    else if (!isMaximized() && !isFullScreen())
        show();
}

// The window may have been brought back since the minimise was seen.
void MainWindow::hideIfMinimised()
{
    if (isMinimized())
        hide();
}

void MainWindow::TraySetIcon(int pictureIndex)
{
    // An index outside the two pictures leaves the current icon in place.
    if (pictureIndex >= 0 && pictureIndex < int(m_picture2.size()))
        m_trayModule.TraySetIcon(m_picture2[pictureIndex]);
}

void MainWindow::RssXmlPrase(const QString &address, const QString &sourceId)
{
    m_list->setEnabled(true);
    // Cleared before the request, so rows are not wiped whether the callback comes at once or
    // later.
    ListRows::clear(m_list);
    m_state.ingestion().RssXmlPrase(address, sourceId, [this](const QList<NewsListRow> &rows) { showRows(rows); });
}

void MainWindow::showRows(const QList<NewsListRow> &rows)
{
    // Made as their slices go in: a feed of thousands holds no turn for all of them.
    ListRows::append(m_list, rows.size(), [rows](qsizetype index) {
        // The lambda owns a copy of the list, so it can build rows after showRows has returned;
        // QList shares its data, which keeps the copy cheap.
        const NewsListRow &row = rows.at(index);
        // The order must match the headings set in Load.
        auto *item = new QTreeWidgetItem(QStringList{row.title, row.link, row.author, row.date});
        if (row.viewed)
            item->setForeground(0, Looks::kViewedRed);
        return item;
    });
}

void MainWindow::openItem(const QString &link)
{
    if (link.isEmpty())
        return;
    OpenLink(link);
    MarkItemRead(link);
}

void MainWindow::OpenLink(const QString &link)
{
    m_links.OpenLink(link);
}

// The item is found by its link, not by its row. The store is updated before itemViewed is told,
// so a listener that reads the table back comes after the write.
void MainWindow::MarkItemRead(const QString &link)
{
    ItemTable(m_state.items()).markViewed(link);
    if (m_services.itemViewed)
        m_services.itemViewed(link);
}

// Takes the same path as OpenLink and marks no item viewed.
void MainWindow::OpenSite(const QString &link)
{
    OpenLink(link);
}

void MainWindow::Openqq(const QString &link)
{
    OpenLink(link);
}

} // namespace hyt
