/*
 * Builds a fixed-size dialog and runs its buttons through calls to the sync service and the
 * credential store that answer by callback. Such a call raises m_storing or m_testing, refreshes
 * the buttons with setBusy(), and its callback lowers the flag again. The callbacks hold a
 * QPointer, since the window deletes itself on close and may be gone when they run. Saving stores
 * a typed password first and the account file second; stopping deletes the account file first and
 * the password second.
 */
#include "sources/SyncWindow.h"

#include "platform/CredentialStore.h"
#include "platform/MessageBoxes.h"
#include "widgets/Twips.h"
#include "widgets/WindowConventions.h"
#include "skin/Skin.h"
#include "sources/SyncFailureText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace hyt {

namespace {

using Looks = WindowConventions;

// Returns the control it was given, so that creating, naming and placing fit into one expression.
template <typename Control>
Control *place(Control *control, const char *name, const QRect &rect)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    return control;
}

// The buttons share one row and one size; only the left edge varies. In a QDialog a push button is
// auto-default, so Enter would press the focused one; turning that off keeps Enter for 确定.
QPushButton *button(const QString &caption, const char *name, int left, QWidget *parent)
{
    auto *made = place(new QPushButton(caption, parent), name, Twips::rect(left, 2880, 1215, 375));
    made->setAutoDefault(false);
    return made;
}

// The window's height without the list of local sources, and with it.
constexpr int kShortHeight = 3480;
// The list starts at 3480, where the short window ends, and is 1680 high: it ends at 5160, which
// leaves a margin of 240.
constexpr int kTallHeight = 5400;

// The password box may be longer than any real password, never than a store keeps.
constexpr int kLongestPassword = 1024;

} // namespace

// The stored account is loaded once, here. Afterwards m_saved decides whether the password box may
// stay empty and whether 停止同步 is enabled.
SyncWindow::SyncWindow(SyncService &sync, CredentialStore &credentials, const SyncAccountFile &accountFile,
                       MessageBoxes *boxes, QWidget *parent)
    : QDialog(parent)
    , m_sync(sync)
    , m_credentials(credentials)
    , m_file(accountFile)
    , m_boxes(boxes)
    , m_saved(accountFile.load())
{
    setObjectName(QStringLiteral("SyncWindow"));
    setWindowTitle(QStringLiteral("同步"));
    Looks::makeToolWindow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::rect(0, 0, 6360, kShortHeight).size());
    buildBoxes();
    buildButtons();
    m_local = place(new QTreeWidget(this), "LocalSources", Twips::rect(240, 3480, 5880, 1680));
    m_local->setHeaderLabels({QStringLiteral("地址"), QStringLiteral("原因")});
    m_local->setRootIsDecorated(false);
    m_local->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_local->setColumnWidth(0, Twips::rect(0, 0, 2880, 0).width());
    m_local->hide();
    SkinWindow(this);
}

void SyncWindow::buildBoxes()
{
    // Makes one caption with its box. The caption is 255 high and the box 375, so an offset of
    // (375 - 255) / 2 = 60 centres the caption beside it.
    const auto row = [this](const QString &caption, const char *labelName, const char *boxName, int top) {
        auto *label = place(new QLabel(caption, this), labelName, Twips::rect(240, top + 60, 1335, 255));
        auto *box = place(new QLineEdit(this), boxName, Twips::rect(1620, top, 4500, 375));
        label->setBuddy(box);
        Looks::nameAfter(box, label);
        return box;
    };
    // Alt+R is the sources window's: these letters are not.
    m_server = row(QStringLiteral("服务器地址(&S):"), "ServerLabel", "ServerBox", 240);
    m_server->setPlaceholderText(QStringLiteral("https://example.com/tt-rss/"));
    m_user = row(QStringLiteral("用户名(&U):"), "UserLabel", "UserBox", 735);
    m_password = row(QStringLiteral("密码(&P):"), "PasswordLabel", "PasswordBox", 1230);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kLongestPassword);
    // The placeholder leaves text() empty, which testConnection() and saveAccount() take to mean
    // the saved password.
    if (m_saved) {
        m_server->setText(m_saved->serverAddress);
        m_user->setText(m_saved->userName);
        m_password->setPlaceholderText(QStringLiteral("已保存；不改密码请留空"));
    }

    m_status = place(new QLabel(this), "Status", Twips::rect(240, 1740, 5880, 960));
    // What the server says is its text, not markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SyncWindow::buildButtons()
{
    m_test = button(QStringLiteral("测试连接"), "TestButton", 240, this);
    m_stop = button(QStringLiteral("停止同步"), "StopButton", 1560, this);
    m_ok = button(QStringLiteral("确定"), "OKButton", 3600, this);
    m_cancel = button(QStringLiteral("取消"), "CancelButton", 4905, this);
    // Enter anywhere in the window is 确定; Esc is 取消 (QDialog's reject).
    m_ok->setDefault(true);
    m_stop->setEnabled(m_saved.has_value());
    connect(m_test, &QPushButton::clicked, this, &SyncWindow::testConnection);
    connect(m_ok, &QPushButton::clicked, this, &SyncWindow::saveAccount);
    connect(m_cancel, &QPushButton::clicked, this, &SyncWindow::reject);
    connect(m_stop, &QPushButton::clicked, this, &SyncWindow::stopSync);
    // Focus reaches 停止同步 last, although it stands second in the row.
    setTabOrder(m_server, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_test);
    setTabOrder(m_test, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_stop);
    m_server->setFocus();
}

// The title bar's close button comes here too: QDialog's closeEvent() calls reject() and ignores
// the event if the dialog is still visible afterwards.
void SyncWindow::reject()
{
    // A password on its way into the store or out of it is not left half done.
    if (!m_storing)
        QDialog::reject();
}

// Shows one message for the first problem found and returns nullopt, so callers need only return.
// The password is left to them, because an empty one is allowed once an account is saved.
std::optional<SyncAccount> SyncWindow::typedAccount()
{
    const SyncAccount account{m_server->text().trimmed(), m_user->text().trimmed()};
    const QUrl url(account.serverAddress, QUrl::StrictMode);
    if (account.serverAddress.isEmpty()) {
        tell(QStringLiteral("请填写服务器地址。"));
    } else if (!url.isValid() || url.host().isEmpty()
               || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        tell(QStringLiteral("服务器地址应以 https:// 或 http:// 开头，如 https://example.com/tt-rss/。"));
    } else if (!url.userInfo().isEmpty()) {
        // The address is kept in a file, where no password may go.
        tell(QStringLiteral("请把用户名和密码填在下面的框里，不要写在地址中。"));
    } else if (account.userName.isEmpty()) {
        tell(QStringLiteral("请填写用户名。"));
    } else {
        return account;
    }
    return std::nullopt;
}

// A typed password is tried at once and not stored. With an empty box the saved one is read first,
// and the login goes on from the callback.
void SyncWindow::testConnection()
{
    const std::optional<SyncAccount> account = typedAccount();
    if (!account)
        return;
    const QString typed = m_password->text();
    if (!typed.isEmpty()) {
        logIn(*account, typed);
        return;
    }
    if (!m_saved) {
        tell(QStringLiteral("请填写密码。"));
        return;
    }
    m_testing = true;
    setBusy();
    const QPointer<SyncWindow> self(this);
    // The account goes into the callback by value: the local is gone by then, and the boxes may
    // have been edited.
    m_credentials.read(SyncAccountFile::passwordKey(), [self, account = *account](const CredentialResult &read) {
        if (!self)
            return;
        self->m_testing = false;
        self->setBusy();
        if (read.failed()) {
            self->tell(QStringLiteral("读不到保存的密码，请重新填写密码。") + u'\n' + read.detail);
            return;
        }
        self->logIn(account, read.secret);
    });
}

// Success and failure are reported the same way; failed() only chooses the colour.
void SyncWindow::logIn(const SyncAccount &account, const QString &password)
{
    m_testing = true;
    setBusy();
    tell(QStringLiteral("正在连接服务器…"), false);
    const QPointer<SyncWindow> self(this);
    m_sync.logIn(account, password, [self](const SyncFailure &failure) {
        if (!self)
            return;
        self->m_testing = false;
        self->setBusy();
        self->tell(SyncFailureText::of(failure), failure.failed());
    });
}

// With an account saved, an empty password box skips the store: address and name are rewritten and
// the stored password stays.
void SyncWindow::saveAccount()
{
    if (m_storing)
        return;
    const std::optional<SyncAccount> account = typedAccount();
    if (!account)
        return;
    const QString typed = m_password->text();
    if (typed.isEmpty()) {
        if (m_saved)
            keepAccount(*account);
        else
            tell(QStringLiteral("请填写密码。"));
        return;
    }
    m_storing = true;
    setBusy();
    const QPointer<SyncWindow> self(this);
    m_credentials.write(SyncAccountFile::passwordKey(), typed, [self, account = *account](const CredentialResult &result) {
        if (self)
            self->passwordWritten(account, result);
    });
}

// A password held for this run only still lets the account be saved, and needs a message box
// because keepAccount() then closes the window. That case must be tested before the plain NoStore
// one. The other failures go to the status text and leave the window open for another try.
void SyncWindow::passwordWritten(const SyncAccount &account, const CredentialResult &result)
{
    m_storing = false;
    setBusy();
    using Failure = CredentialResult::Failure;
    if (result.failure == Failure::NoStore && result.thisRunOnly) {
        if (m_boxes)
            m_boxes->inform(this, QStringLiteral("系统的密码保管服务没有应答，密码只在这次运行中保留，下次启动后请重新填写。")
                                      + u'\n' + result.detail);
    } else if (result.failure == Failure::NoStore) {
        tell(QStringLiteral("系统的密码保管服务没有应答，密码没有保存。") + u'\n' + result.detail);
        return;
    } else if (result.failed()) {
        tell(QStringLiteral("系统的密码保管服务拒绝保存密码。") + u'\n' + result.detail);
        return;
    }
    keepAccount(account);
}

// When the file cannot be written the window stays open and accountChanged is not emitted.
void SyncWindow::keepAccount(const SyncAccount &account)
{
    if (!m_file.save({account.serverAddress, account.userName})) {
        tell(QStringLiteral("无法保存账户：") + m_file.path());
        return;
    }
    Q_EMIT accountChanged();
    accept();
}

void SyncWindow::stopSync()
{
    if (m_storing)
        return;
    // If the file cannot be deleted, everything stays as it was, the password included.
    if (!m_file.forget()) {
        tell(QStringLiteral("无法删除账户文件：") + m_file.path());
        return;
    }
    m_saved.reset();
    Q_EMIT accountChanged();
    m_storing = true;
    setBusy();
    const QPointer<SyncWindow> self(this);
    m_credentials.remove(SyncAccountFile::passwordKey(), [self](const CredentialResult &result) {
        if (self)
            self->passwordRemoved(result);
    });
}

// The account is already forgotten, so the window closes even if the password could not be
// deleted. That failure needs a message box, since a status text would vanish with the window.
void SyncWindow::passwordRemoved(const CredentialResult &result)
{
    m_storing = false;
    setBusy();
    if (result.failed() && m_boxes) {
        const QString why = result.failure == CredentialResult::Failure::NoStore
            ? QStringLiteral("系统的密码保管服务没有应答，其中若存有密码，没能删除。")
            : QStringLiteral("系统的密码保管服务拒绝删除密码。");
        m_boxes->inform(this, QStringLiteral("已停止同步。") + why + u'\n' + result.detail);
    }
    accept();
}

// While a call is under way the buttons that would start another wait.
void SyncWindow::setBusy()
{
    // A running test leaves 取消 enabled, as closing then merely drops its result; a running store
    // call disables it.
    const bool busy = m_storing || m_testing;
    m_test->setEnabled(!busy);
    m_ok->setEnabled(!busy);
    m_stop->setEnabled(!busy && m_saved.has_value());
    m_cancel->setEnabled(!m_storing);
}

void SyncWindow::tellLastPass(const SyncFailure &failure)
{
    if (failure.failed())
        tell(QStringLiteral("上次同步没有完成，各源已直接更新。") + SyncFailureText::of(failure));
    else if (m_tellsPass)
        tell({}, false);
    // Set last, because tell() has just cleared it.
    m_tellsPass = failure.failed();
}

// Replaces the whole list; the window is tall only while there are rows to show.
void SyncWindow::showLocalSources(const LocalSources &sources)
{
    m_local->clear();
    for (const LocalSource &source : sources) {
        // Item views draw their text as it is: the server's words stay plain.
        auto *item = new QTreeWidgetItem(m_local, {source.address, source.reason});
        item->setToolTip(1, source.reason);
    }
    const bool any = !sources.isEmpty();
    m_local->setVisible(any);
    setFixedSize(Twips::rect(0, 0, 6360, any ? kTallHeight : kShortHeight).size());
}

// The one place that sets the status text. Clearing m_tellsPass marks the text as not coming from
// a pass, so a later successful pass leaves it standing.
void SyncWindow::tell(const QString &text, bool failed)
{
    m_tellsPass = false;
    Looks::setTextColour(m_status, failed ? Looks::kDarkRed : Looks::kNavy);
    m_status->setText(text);
}

} // namespace hyt
