#pragma once

#include "store/SyncAccountFile.h"
#include "sync/LocalSource.h"
#include "sync/SyncService.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace hyt {

class CredentialStore;
struct CredentialResult;
class MessageBoxes;

// "同步": the account the reader syncs with on a Tiny Tiny RSS server. 测试连接
// logs in and says in the window how it went; 确定 puts the password into the
// credential store and, once it is there (or held for this run where no store
// answers), the address and the name into the account file; 取消 (Esc)
// closes and changes nothing; 停止同步 forgets the account and deletes its
// password. A saved password is never read into the window: the password box
// left empty keeps it. Under the buttons, when the last pass left any source
// local, a read-only list of them with why (地址/原因). Skinned like the
// program's other windows; discarded when closed.
class SyncWindow : public QDialog {
    Q_OBJECT
public:
    SyncWindow(SyncService &sync, CredentialStore &credentials, const SyncAccountFile &accountFile,
               MessageBoxes *boxes, QWidget *parent = nullptr);

    // Says why the last update pass's sync did not go through; when it did,
    // takes back what an earlier pass's failure said, if that still shows.
    void tellLastPass(const SyncFailure &failure);
    // Lists the sources the last pass left local; none hides the list.
    void showLocalSources(const LocalSources &sources);

    // Closes unless a password is on its way into the store or out of it.
    void reject() override;

Q_SIGNALS:
    // The account was saved or forgotten.
    void accountChanged();

private:
    void buildBoxes();
    void buildButtons();
    std::optional<SyncAccount> typedAccount();
    void testConnection();
    void logIn(const SyncAccount &account, const QString &password);
    void saveAccount();
    void passwordWritten(const SyncAccount &account, const CredentialResult &result);
    void stopSync();
    void passwordRemoved(const CredentialResult &result);
    void keepAccount(const SyncAccount &account);
    void setBusy();
    void tell(const QString &text, bool failed = true);

    SyncService &m_sync;
    CredentialStore &m_credentials;
    SyncAccountFile m_file;
    MessageBoxes *m_boxes;
    std::optional<SyncAccountFile::Account> m_saved;
    // A call to the store under way: the window waits for it before it closes.
    bool m_storing = false;
    bool m_testing = false;
    // The status says why a pass failed (not what the user did since).
    bool m_tellsPass = false;

    QLineEdit *m_server = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_stop = nullptr;
    QTreeWidget *m_local = nullptr;
};

} // namespace hyt
