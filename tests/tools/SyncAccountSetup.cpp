// Sets the Windows reader's sync account as its 同步 window's 确定 does, for
// the checks under Wine that cannot drive that window, and reads back what
// Windows' own Credential Manager holds for it. The password comes on the
// standard input, never on the command line.
//   hyt_syncaccount save DATABASE SERVER USER   the password into the store, the account beside DATABASE
//   hyt_syncaccount held                         prints "same", "different" or "none": the Credential
//                                                Manager's entry against the password given
#include "platform/KeychainCredentialStore.h"
#include "store/SyncAccountFile.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <windows.h>
#include <wincred.h>

namespace {

// The reader's own store: the name it files its secrets under.
const QString kService = QStringLiteral("hongyuetai");

QString passwordFromInput()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

int save(const QStringList &arguments)
{
    const QString password = passwordFromInput();
    hyt::KeychainCredentialStore store(kService);
    QEventLoop loop;
    hyt::CredentialResult written;
    store.write(hyt::SyncAccountFile::passwordKey(), password, [&](const hyt::CredentialResult &result) {
        written = result;
        loop.quit();
    });
    loop.exec();
    if (written.failed()) {
        std::fprintf(stderr, "the store refused: %s\n", qPrintable(written.detail));
        return 1;
    }
    if (!hyt::SyncAccountFile(arguments[2]).save({arguments[3], arguments[4]})) {
        std::fprintf(stderr, "cannot write the account beside %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}

// Read past the store, as a user's Credential Manager shows it.
std::optional<QByteArray> inCredentialManager()
{
    const QString target = kService + u'/' + hyt::SyncAccountFile::passwordKey();
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(reinterpret_cast<LPCWSTR>(target.utf16()), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    QByteArray blob(reinterpret_cast<const char *>(credential->CredentialBlob), int(credential->CredentialBlobSize));
    CredFree(credential);
    return blob;
}

int held()
{
    const QByteArray expected = passwordFromInput().toUtf8();
    const std::optional<QByteArray> blob = inCredentialManager();
    std::printf("%s\n", !blob ? "none" : *blob == expected ? "same" : "different");
    return blob == expected ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("save"))
        return save(arguments);
    if (arguments.size() == 2 && arguments[1] == QLatin1String("held"))
        return held();
    std::fprintf(stderr, "hyt_syncaccount save DATABASE SERVER USER | held   (the password on the standard input)\n");
    return 2;
}
