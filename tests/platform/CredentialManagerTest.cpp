/*
 * Writes, overwrites and removes one secret through KeychainCredentialStore and, after both writes
 * and the remove, looks the entry up a second way with CredReadW, so a store that merely
 * remembered its own values would not pass. It works on the credentials of the account running the
 * test, so the entry is cleared at the start and removed at the end.
 */
#include "platform/KeychainCredentialStore.h"

#include "support/CredentialCalls.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <optional>

namespace hyt::test {
namespace {

using Failure = CredentialResult::Failure;

const QString kService = QStringLiteral("hongyuetai-test");
const QString kKey = QStringLiteral("sync-account");
const QString kSecret = QStringLiteral("pä55 密码\t'\";&");

// What Windows' own Credential Manager holds under the store's name for the key,
// read past the store.
std::optional<QByteArray> inCredentialManager(const QString &key)
{
    // The lookup succeeds only if the store composes the same name, here
    // hongyuetai-test/sync-account.
    const QString target = kService + u'/' + key;
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(reinterpret_cast<LPCWSTR>(target.utf16()), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    // The blob points into the buffer CredReadW allocated, so it is copied before CredFree
    // releases it.
    QByteArray blob(reinterpret_cast<const char *>(credential->CredentialBlob), int(credential->CredentialBlobSize));
    CredFree(credential);
    return blob;
}

TEST(CredentialManagerTest, TheSecretLandsInWindowsCredentialManagerAndGoesWithRemove)
{
    KeychainCredentialStore keychain(kService);
    CredentialCalls calls(keychain);
    // Clears what an earlier run may have left when an assertion ended it early; otherwise the
    // NoSuchEntry check below would fail.
    calls.remove(kKey);

    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
    const CredentialResult written = calls.write(kKey, kSecret);
    ASSERT_EQ(written.failure, Failure::None) << written.detail.toStdString();
    EXPECT_EQ(inCredentialManager(kKey), kSecret.toUtf8());
    EXPECT_EQ(calls.read(kKey).secret, kSecret);

    ASSERT_EQ(calls.write(kKey, QStringLiteral("second")).failure, Failure::None);
    EXPECT_EQ(inCredentialManager(kKey), QByteArray("second"));

    EXPECT_EQ(calls.remove(kKey).failure, Failure::None);
    EXPECT_EQ(inCredentialManager(kKey), std::nullopt);
    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
    EXPECT_EQ(calls.remove(kKey).failure, Failure::None) << "removing what is not there succeeds";
}

} // namespace
} // namespace hyt::test
