/*
 * Runs the sources window: it shows the source table as a list, passes ticks, clicks and deletions
 * on to the store or the main window, and adds new sources. An add with a name is stored at once,
 * while an address alone starts a probe, held in m_probe, whose answer supplies the name and the
 * final address. After a change to the sources the list is refilled from the store instead of
 * being patched row by row. The controls must be built before Load(), which fills the list and
 * sets the option boxes through handlers that are already connected.
 */
#include "sources/SourcesWindow.h"

#include "feeds/FeedReader.h"
#include "feeds/KeywordFeed.h"
#include "platform/Autostart.h"
#include "widgets/ListColumns.h"
#include "widgets/ListRows.h"
#include "platform/MessageBoxes.h"
#include "widgets/OwnedWindows.h"
#include "widgets/Twips.h"
#include "sources/FeedChoiceDialog.h"
#include "sources/OpmlMenu.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"
#include "sources/SourceDisplay.h"
#include "sources/SourceFetchTips.h"
#include "sources/SyncWindow.h"
#include "store/AutostartSettings.h"
#include "store/SourceAddress.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <cstdlib>
#include <iterator>
#include <utility>

namespace hyt {

namespace {

using Looks = WindowConventions;

const QString kNameAndAddress = QStringLiteral("请输入名称和地址!");

// Returns the control with its own type, so a new widget can be named, placed and assigned in one
// expression.
template <typename Control>
Control *place(Control *control, const char *name, const QRect &rect)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    return control;
}



} // namespace

SourcesWindow::SourcesWindow(const Services &services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("RSS源"));
    Looks::makeToolWindow(this);
    // Closing deletes the window, so it has to be created with new, and holders of a pointer to it
    // must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kDesignWidth, kDesignHeight);

    buildAddRow();
    buildList();
    buildOptionBoxes();
    // A closed window keeps no probe: its answer would add a source nobody sees.
    connect(this, &QDialog::finished, this, [this] {
        if (m_probe)
            m_probe->cancel();
        m_probe.reset();
        setProbing(false);
    });
    Load();
}

SourcesWindow::~SourcesWindow()
{
    // A window deleted by its parent never emits finished, so the probe is cancelled here as well:
    // its callbacks capture `this`.
    if (m_probe)
        m_probe->cancel();
}

void SourcesWindow::buildAddRow()
{
    auto *label1 = place(new QLabel(QStringLiteral("名 称:"), this), "Label1", Twips::rect(240, 350, 615, 255));
    m_text1 = place(new QLineEdit(this), "Text1", Twips::rect(840, 195, 1815, 375));
    Looks::nameAfter(m_text1, label1);
    auto *label2 = place(new QLabel(QStringLiteral("rss地址:"), this), "Label2", Twips::rect(2760, 315, 735, 255));
    m_text2 = place(new QLineEdit(this), "Text2", Twips::rect(3600, 195, 2535, 375));
    Looks::nameAfter(m_text2, label2);
    m_check1 = place(new QCheckBox(QStringLiteral("更新"), this), "Check1", Twips::rect(6240, 270, 735, 255));
    m_check1->setChecked(true);
    m_command1 = place(new QPushButton(QStringLiteral("添加"), this), "Command1", Twips::rect(7080, 120, 975, 495));
    // Push buttons in a QDialog are auto-default and would answer Enter themselves. With that off,
    // Enter in a text box adds just once, through the returnPressed connection below.
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &SourcesWindow::addSource);
    // Enter in either box presses 添加 (a pressed button does nothing while a probe runs).
    for (QLineEdit *box : {m_text1, m_text2})
        connect(box, &QLineEdit::returnPressed, m_command1, &QPushButton::click);
    // A name read from a feed names that feed only: the next address typed is read for its own.
    connect(m_text1, &QLineEdit::textEdited, this, [this] { m_feedName.clear(); });
    // textEdited fires for the user's typing but not for setText(), so names and addresses filled
    // in by the program do not come through here. If a probe filled in "News" and the user then
    // types another address, "News" is cleared; had the user changed it to "My News", m_feedName
    // would already be empty and the name would stay.
    connect(m_text2, &QLineEdit::textEdited, this, [this] {
        if (!m_feedName.isEmpty() && m_text1->text() == m_feedName)
            m_text1->clear();
        m_feedName.clear();
    });

    m_option2 = place(new QRadioButton(QStringLiteral("标题关键词"), this), "Option2", Twips::rect(360, 650, 1215, 255));
    m_option2->setChecked(true);
    m_option1 = place(new QRadioButton(QStringLiteral("全文关键词"), this), "Option1", Twips::rect(1800, 650, 1215, 255));
    auto *label3 = place(new QLabel(QStringLiteral("只输入名称为关键词资讯,自动更新请在名称前打\"√\"。"), this), "Label3",
                         Twips::rect(3480, 690, 4545, 255));
    Looks::setTextColour(label3, Looks::kDarkRed);
}

void SourcesWindow::buildList()
{
    m_list = place(new QTreeWidget(this), "ListRss", Twips::rect(120, 960, 8055, 4815));
    m_list->setAccessibleName(QStringLiteral("RSS源列表"));
    // The column order is relied on elsewhere: the handlers read the name from column 0, the
    // address from column 1 and the id from column 3, as FillSourceList writes them.
    Looks::setUpReportList(m_list, {{u"名称", 3000}, {u"链接", 5000}, {u"更新", 0}, {u"id", 0}});
    connect(m_list, &QTreeWidget::itemChanged, this, &SourcesWindow::sourceTicked);
    connect(m_list, &QTreeWidget::itemClicked, this, &SourcesWindow::sourceClicked);
    // A tick may have left the flag set until the queued refill runs. Opening a row by key is a
    // request of its own, so the flag is cleared first or sourceClicked would ignore it.
    Looks::clickRowsWithKeys(m_list, [this](QTreeWidgetItem *item) {
        m_tickInThisClick = false;
        sourceClicked(item, 0);
    });
    new OpmlMenu(m_list, {m_services.databasePath, m_services.files, m_services.boxes, [this] { FillSourceList(); },
                          m_services.imports, syncEntry()});
    // This hooks the model's rowsInserted signal, so it must exist before Load() fills the list;
    // rows added earlier would get no tooltip. The list owns it, as it does the menu above, so no
    // pointer is kept.
    new SourceFetchTips(m_list, m_services.fetchLog);

    auto *command2 = place(new QPushButton(QStringLiteral("删除当前&RSS源"), this), "Command2", Twips::rect(240, 5880, 1335, 375));
    // Otherwise Enter elsewhere in the dialog could press this button and start a deletion.
    command2->setAutoDefault(false);
    connect(command2, &QPushButton::clicked, this, &SourcesWindow::deleteSelected);
}

void SourcesWindow::buildOptionBoxes()
{
    m_check2 = place(new QCheckBox(QStringLiteral("开机启动"), this), "Check2", Twips::rect(3000, 5880, 1215, 375));
    m_check3 = place(new QCheckBox(QStringLiteral("隐藏主窗口"), this), "Check3", Twips::rect(4560, 5880, 1215, 375));
    m_check4 = place(new QCheckBox(QStringLiteral("关闭为最小化"), this), "Check4", Twips::rect(6120, 5880, 1575, 375));
    // The boxes are ticked before toggled is connected, so this starting state writes nothing.
    // setUpOptionBoxes later unticks those whose setting is off, and that change does reach the
    // handlers.
    for (QCheckBox *box : {m_check2, m_check3, m_check4}) {
        Looks::setTextColour(box, Looks::kNavy);
        box->setChecked(true);
    }
    // toggled, not clicked: the set-up at load must act as a click does, and only on a change.
    connect(m_check2, &QCheckBox::toggled, this, &SourcesWindow::writeAutostart);
    connect(m_check3, &QCheckBox::toggled, this, [this](bool on) { m_settings.setFlag(SettingsTable::startHidden(), on); });
    connect(m_check4, &QCheckBox::toggled, this, [this](bool on) { m_settings.setFlag(SettingsTable::closeHides(), on); });
}

void SourcesWindow::Load()
{
    SkinWindow(this);
    m_data3.setDatabaseName(m_services.databasePath);
    m_sources.open();
    FillSourceList();
    setUpOptionBoxes();
}

void SourcesWindow::FillSourceList()
{
    // Ends the click that ticked a box. sourceTicked sets the flag, the itemClicked that follows
    // is ignored, and the queued refill then arrives here and lets the next click show its source.
    m_tickInThisClick = false;
    // Silences the list's own signals, such as itemChanged, during this call. The model is a
    // separate object and still announces its new rows, which the tooltips depend on.
    const QSignalBlocker quiet(m_list);
    ListRows::clear(m_list);
    // Rows are made as their slices go in: an import of thousands of
    // sources holds no turn for all of them.
    auto sources = std::make_shared<const QList<SourceTable::Source>>(m_sources.all());
    // The row maker may run after this function has returned, so it shares ownership of the
    // snapshot instead of referring to a local. Indexes therefore stay valid even if the table
    // changes meanwhile.
    ListRows::append(m_list, sources->size(), [sources](qsizetype index) {
        const SourceTable::Source &source = sources->at(index);
        auto *row = new QTreeWidgetItem;
        row->setText(0, source.name);
        row->setText(1, source.address);
        row->setText(2, source.updateFlag.toString());
        row->setText(3, source.id);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, source.updating() ? Qt::Checked : Qt::Unchecked);
        return row;
    });
}

void SourcesWindow::offerAddress(const QString &address)
{
    // While an add reads its feed the boxes hold still (setProbing): the offer
    // waits for that add to end, the latest in place of an earlier one.
    if (m_probe) {
        m_offered = address;
        return;
    }
    m_text1->clear();
    // clear() on the name box does not emit textEdited, so the remembered feed name has to be
    // dropped by hand.
    m_feedName.clear();
    m_text2->setText(address);
    m_text2->setFocus();
}

void SourcesWindow::sourceTicked(QTreeWidgetItem *item, int column)
{
    // The check box sits in column 0; changes to other columns are no tick.
    if (!item || column != 0)
        return;
    // The address, not the id, is the key for updating, as it is for removing in deleteSelected.
    m_sources.setUpdating(item->text(1), item->checkState(0) == Qt::Checked);
    m_tickInThisClick = true;
    // The list is still inside the item's change; rebuilding now would delete the item under it.
    QMetaObject::invokeMethod(this, &SourcesWindow::FillSourceList, Qt::QueuedConnection);
}

void SourcesWindow::sourceClicked(QTreeWidgetItem *item, int)
{
    if (!item || m_tickInThisClick || !m_services.display)
        return;
    m_services.display->showSource(item->text(1), item->text(3), item->text(0));
}

void SourcesWindow::deleteSelected()
{
    // Without a box service nobody can confirm, so nothing is deleted.
    if (!m_services.boxes || !m_services.boxes->askYesNo(this, QStringLiteral("确定要删除当前记录吗")))
        return;
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // An empty selection and a removal the store refuses get the same message. The selection is
    // tested first, since first() on an empty list is invalid.
    if (selected.isEmpty() || m_sources.remove(selected.first()->text(1)) == SourceTable::Deleting::Refused) {
        m_services.boxes->show(this, QStringLiteral("只读标题不删除"));
        return;
    }
    FillSourceList();
}

// Takes one of three ways. With a name, the source is stored at once, under the typed address or,
// if there is none, under a keyword feed's address built from the name. With an address alone it
// is probed for its title. With neither, the user is asked for them. So "Qt" and no address
// becomes a keyword source, searched by title while m_option2 is checked.
void SourcesWindow::addSource()
{
    const QString name = m_text1->text();
    // The box keeps what was typed until a probe shows what is stored.
    const QString address = SourceAddress::normalised(m_text2->text());
    if (name.isEmpty() && address.isEmpty()) {
        if (m_services.boxes)
            m_services.boxes->show(this, kNameAndAddress);
        return;
    }
    if (!name.isEmpty()) {
        storeSource(address.isEmpty() ? KeywordFeed::address(m_services.settings.keywordFeedEndpoint, name, m_option2->isChecked())
                                      : address);
        return;
    }
    // With no reader to fetch a title, the source is stored with an empty name.
    if (!m_services.reader) {
        storeSource(address);
        return;
    }
    setProbing(true);
    // Typed without a scheme, it is stored as https where https answers.
    const QString https = SourceAddress::httpsForm(m_text2->text());
    // The https form, when there is one, is tried first; when it is empty the normalised address
    // is the only candidate.
    const QStringList forms = https.isEmpty() ? QStringList{address} : QStringList{https, address};
    // A web page's address stands for the feed the page names.
    m_probe = FeedDiscovery::findFirst(
        *m_services.reader, forms, [this](FeedDiscovery::Found found) { probeAnswered(found); },
        [this](const QList<FeedLink> &feeds) { return chooseFeed(feeds); });
}

// `choose` is a copy of the callback, so the function being run still exists if the window and its
// m_services are destroyed while the user decides.
std::optional<qsizetype> SourcesWindow::chooseFeed(const QList<FeedLink> &feeds)
{
    // The window may close, and go, while the user chooses: nothing of it is touched after.
    if (const auto choose = m_services.chooseFeed)
        return choose(this, feeds);
    return FeedChoiceDialog::choose(this, feeds);
}

void SourcesWindow::probeAnswered(const FeedDiscovery::Found &found)
{
    // m_probe must be empty before the waiting offer is replayed below, or offerAddress would just
    // put it aside again. The replay comes after addProbed because storeSource reads the name box,
    // which an offer clears.
    m_probe.reset();
    setProbing(false);
    addProbed(found);
    if (!m_offered.isNull())
        offerAddress(std::exchange(m_offered, QString()));
}

void SourcesWindow::addProbed(const FeedDiscovery::Found &found)
{
    if (found.declined)
        return;
    // What is stored is what the boxes show.
    m_text2->setText(found.address);
    const std::optional<RssDocument> &document = found.document;
    // Three outcomes: a title fills the name box and is stored with the source; an empty title
    // stops the add with a message, leaving the address in its box; no document or no title
    // element stores the source under the name box as it stands, which is empty because only
    // nameless adds are probed.
    if (document && document->hasChannelTitle) {
        if (document->channelTitle.isEmpty()) {
            if (m_services.boxes)
                m_services.boxes->show(this, kNameAndAddress);
            return;
        }
        m_text1->setText(document->channelTitle);
        m_feedName = document->channelTitle;
    }
    storeSource(found.address);
}

// The name and the update flag are read from the controls, not passed in, so callers must fill the
// name box beforehand. The list is refilled even when the address already exists.
void SourcesWindow::storeSource(const QString &address)
{
    const SourceTable::Adding added = m_sources.add(m_text1->text(), address, m_check1->isChecked());
    FillSourceList();
    if (added == SourceTable::Adding::Exists && m_services.boxes)
        m_services.boxes->show(this, QStringLiteral("此RSS已存在!"));
}

// The text boxes hold still while their feed is read, so the answer meets what was asked.
void SourcesWindow::setProbing(bool probing)
{
    m_command1->setEnabled(!probing);
    m_text1->setReadOnly(probing);
    m_text2->setReadOnly(probing);
}

void SourcesWindow::setUpOptionBoxes()
{
    m_data1.setDatabaseName(m_services.databasePath);
    // Must come before the setChecked calls: unticking a box fires toggled, which writes through
    // m_settings. With no stored flag, value_or(false) unticks the box and so stores false; a
    // stored true changes nothing and writes nothing.
    m_settings.open();
    m_check3->setChecked(m_settings.flag(SettingsTable::startHidden()).value_or(false));
    m_check4->setChecked(m_settings.flag(SettingsTable::closeHides()).value_or(false));
    const QString &executable = m_services.executablePath;
    // Ticked only if the entry under this program's name passes isSet for this executable.
    // Otherwise the box is unticked, and that toggle removes the entry through writeAutostart.
    m_check2->setChecked(m_services.autostart
                         && AutostartSettings::isSet(m_services.autostart->read(AutostartSettings::valueName(executable)), executable));
}

QList<QAction *> SourcesWindow::syncEntry()
{
    // openSync dereferences both pointers without a test and relies on this one. The empty list
    // also keeps OpmlMenu from adding a separator.
    if (!m_services.sync || !m_services.credentials)
        return {};
    auto *entry = new QAction(QStringLiteral("同步…"), this);
    entry->setObjectName(QStringLiteral("syncAccount"));
    connect(entry, &QAction::triggered, this, &SourcesWindow::openSync);
    return {entry};
}

void SourcesWindow::openSync()
{
    // m_syncWindow is a QPointer, so it turns null once the sync window is deleted and a new one
    // is built; until then the same one is brought up again.
    if (!m_syncWindow) {
        m_syncWindow = new SyncWindow(*m_services.sync, *m_services.credentials, SyncAccountFile(m_services.databasePath),
                                      m_services.boxes, this);
        m_syncWindow->setWindowModality(Qt::WindowModal);
        connect(m_syncWindow, &SyncWindow::accountChanged, this, [this] {
            if (m_services.syncAccountChanged)
                m_services.syncAccountChanged();
        });
        // It leaves and comes back with this window, as this one does with the main window.
        if (!m_owned)
            m_owned = new OwnedWindows(this);
        m_owned->follow(m_syncWindow);
        // A new window missed the last pass, so it is told the outcome now; this needs
        // m_syncWindow to be set already.
        syncPassed();
    }
    OwnedWindows::bringUp(m_syncWindow);
}

void SourcesWindow::syncPassed()
{
    if (!m_syncWindow)
        return;
    if (m_services.lastSyncFailure)
        m_syncWindow->tellLastPass(m_services.lastSyncFailure());
    if (m_services.lastLocalSources)
        m_syncWindow->showLocalSources(m_services.lastLocalSources());
}

void SourcesWindow::writeAutostart(bool on)
{
    Autostart *autostart = m_services.autostart;
    if (!autostart)
        return;
    const QString &executable = m_services.executablePath;
    const QString name = AutostartSettings::valueName(executable);
    // Ticking writes the data that isSet looks for at the next load, under the same value name, so
    // the box comes up ticked again.
    if (on)
        autostart->write(name, AutostartSettings::expectedData(executable));
    else
        autostart->remove(name);
}

} // namespace hyt
