/*
 * Runs KeychainCredentialStore, alone and wrapped in SessionCredentialStore, against a private
 * Secret Service whose keyring each test starts, starts without a collection, or leaves stopped.
 * The fixture requires the bus to be up, collects Qt's messages during the test and fails it if
 * either secret constant turns up in one. Where both are used, comparing the session with the bare
 * store shows which of them holds a secret.
 */
#include "platform/KeychainCredentialStore.h"
#include "platform/SessionCredentialStore.h"

#include "support/CredentialCalls.h"
#include "support/PrivateSecretService.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace hyt::test {
namespace {

using Failure = CredentialResult::Failure;

const QString kService = QStringLiteral("hongyuetai-test");
const QString kKey = QStringLiteral("sync-account");
const QString kSecret = QStringLiteral("pä55 密码\t'\";&$(id)");
const QString kNewSecret = QStringLiteral("second-secret-7f3a");

// Global because a Qt message handler is a plain function and cannot carry the fixture with it.
// SetUp clears it, so one test's messages do not count against the next.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

// Against the real Secret Service (gnome-keyring) on a bus of the test's own.
class KeychainCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.busUp()) << service.error().toStdString();
        g_messages.clear();
        // Kept for TearDown to put back. If the bus check above ends SetUp early this stays null,
        // and installing null gives Qt its default handler again.
        previousHandler = qInstallMessageHandler(keepMessage);
    }

    void TearDown() override
    {
        // The handler goes first, so the list no longer grows while it is searched below.
        qInstallMessageHandler(previousHandler);
        // The service object is shared by the tests, so a keyring left running here would break
        // those that expect none.
        service.stopKeyring();
        for (const QString &message : g_messages)
            for (const QString &secret : {kSecret, kNewSecret})
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }

    PrivateSecretService &service = PrivateSecretService::instance();
    QtMessageHandler previousHandler = nullptr;
    // Must stay declared before calls: members are initialised in declaration order, and calls is
    // built from this one.
    KeychainCredentialStore keychain{kService};
    CredentialCalls calls{keychain};
};

TEST_F(KeychainCredentialStoreTest, WritesReadsOverwritesAndDeletesInTheSecretService)
{
    ASSERT_TRUE(service.startKeyring()) << service.error().toStdString();
    const QString other = QStringLiteral("other-key");

    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
    ASSERT_EQ(calls.write(kKey, kSecret).failure, Failure::None);
    ASSERT_EQ(calls.write(other, QStringLiteral("other")).failure, Failure::None);
    const CredentialResult read = calls.read(kKey);
    EXPECT_EQ(read.failure, Failure::None) << read.detail.toStdString();
    EXPECT_EQ(read.secret, kSecret);
    EXPECT_FALSE(read.thisRunOnly);

    // Calls run in the order made: a read right after a write, unwaited, sees it.
    keychain.write(kKey, kNewSecret, [](const CredentialResult &) {});
    EXPECT_EQ(calls.read(kKey).secret, kNewSecret);

    EXPECT_EQ(calls.remove(kKey).failure, Failure::None);
    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
    EXPECT_EQ(calls.remove(kKey).failure, Failure::None) << "removing what is not there succeeds";
    EXPECT_EQ(calls.read(other).secret, QStringLiteral("other")) << "another key is left alone";
}

TEST_F(KeychainCredentialStoreTest, WithNoStoreRunningEveryCallSaysSoAndNeverFindsNothing)
{
    // A braced list is evaluated left to right, so the read comes after the attempted write. It
    // must report NoStore and not NoSuchEntry, or a caller would take an unreachable store for an
    // empty one.
    for (const CredentialResult &result : {calls.write(kKey, kSecret), calls.read(kKey), calls.remove(kKey)}) {
        EXPECT_EQ(result.failure, Failure::NoStore) << result.detail.toStdString();
        EXPECT_FALSE(result.detail.isEmpty());
        EXPECT_FALSE(result.detail.contains(kSecret));
        EXPECT_TRUE(result.secret.isEmpty());
    }
}

// A keyring that runs but was never set up (no collection) answers reads, and cannot keep a secret.
TEST_F(KeychainCredentialStoreTest, AKeyringWithNowhereToKeepTheSecretIsNoStoreForAWrite)
{
    ASSERT_TRUE(service.startKeyring(PrivateSecretService::Collection::None)) << service.error().toStdString();
    const CredentialResult written = calls.write(kKey, kSecret);
    EXPECT_EQ(written.failure, Failure::NoStore) << written.detail.toStdString();
    EXPECT_FALSE(written.detail.isEmpty());
    // The same keyring that refused the write answers this read, so the failure is NoSuchEntry
    // where a stopped keyring gives NoStore. It also shows that the refused write left no entry
    // behind.
    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
}

TEST_F(KeychainCredentialStoreTest, WithNoStoreTheSessionHoldsTheSecretForThisRunOnly)
{
    SessionCredentialStore session(keychain);
    CredentialCalls sessionCalls(session);

    const CredentialResult written = sessionCalls.write(kKey, kSecret);
    EXPECT_EQ(written.failure, Failure::NoStore) << "the user is told no store answered";
    EXPECT_TRUE(written.thisRunOnly);
    // The keyring is still stopped, so this secret can only come from the session; thisRunOnly is
    // what tells it apart from a stored one, since failure is None in both cases.
    const CredentialResult read = sessionCalls.read(kKey);
    EXPECT_EQ(read.failure, Failure::None);
    EXPECT_EQ(read.secret, kSecret);
    EXPECT_TRUE(read.thisRunOnly);

    // The next run has nothing, and knows why.
    SessionCredentialStore nextRun(keychain);
    // Both sessions wrap the same keychain, so NoStore here shows that the secret was held by the
    // first session object alone.
    EXPECT_EQ(CredentialCalls(nextRun).read(kKey).failure, Failure::NoStore);

    sessionCalls.remove(kKey);
    EXPECT_EQ(sessionCalls.read(kKey).failure, Failure::NoStore) << "removed, it is held no more";
}

TEST_F(KeychainCredentialStoreTest, OnceTheStoreAnswersTheSessionPassesEverythingThrough)
{
    ASSERT_TRUE(service.startKeyring()) << service.error().toStdString();
    SessionCredentialStore session(keychain);
    CredentialCalls sessionCalls(session);

    const CredentialResult written = sessionCalls.write(kKey, kSecret);
    EXPECT_EQ(written.failure, Failure::None) << written.detail.toStdString();
    EXPECT_FALSE(written.thisRunOnly);
    // Reads past the session through the bare store, where a secret the session merely held in
    // memory would not show up.
    EXPECT_EQ(calls.read(kKey).secret, kSecret) << "it is in the system's store";
    EXPECT_EQ(sessionCalls.remove(kKey).failure, Failure::None);
    EXPECT_EQ(calls.read(kKey).failure, Failure::NoSuchEntry);
}

} // namespace
} // namespace hyt::test
