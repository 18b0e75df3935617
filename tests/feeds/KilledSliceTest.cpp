/*
 * Kills a process in the middle of a database write and checks that no partly written slice
 * survives. The parent parses the documents and forks; the child stores them slice by slice, while
 * the parent polls the same file through a second connection until rows are stored and the write
 * lock is taken, then sends SIGKILL. Once the child is reaped, a new connection counts the rows of
 * each source.
 */
#include "feeds/DocumentStore.h"
#include "feeds/FeedReader.h"

#include "store/DatabaseView.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Whether another connection holds the file's write lock right now.
bool writeLockHeld(QSqlDatabase &probe)
{
    QSqlQuery begin(probe);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        // The successful BEGIN took the lock for the probe itself; kept, it would block the writer
        // being watched.
        probe.rollback();
        return false;
    }
    return begin.lastError().nativeErrorCode() == QLatin1String("5"); // SQLITE_BUSY
}

int storedRows(QSqlDatabase &probe)
{
    // A refused count reads as 0, which only makes the polling loop try again.
    QSqlQuery count(probe);
    return count.exec(QStringLiteral("SELECT count(*) FROM newrss")) && count.next() ? count.value(0).toInt() : 0;
}

} // namespace

// Another process stores slice after slice and is killed while one is open:
// what the file then holds is whole sources, the slices before that one.
TEST(KilledSliceTest, AKillMidSliceLeavesWholeSourcesOnly)
{
    constexpr int kSlices = 20, kPerSlice = 4, kItems = 250;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rss.mdb"));
    ASSERT_TRUE(QFile::copy(TempDatabase().path(), path));
    std::vector<RssDocument> documents;
    for (int i = 0; i < kSlices * kPerSlice; ++i)
        documents.push_back(FeedReader::readBytes(rssDocumentOf(QStringLiteral("源%1 第").arg(i), kItems)).value());

    // The probe is opened only after the fork, as an SQLite connection must not be carried across
    // one. The parsed documents are simply inherited by the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DatabaseView view;
        view.setDatabaseName(path);
        DocumentStore writer(view);
        for (int s = 0; s < kSlices; ++s) {
            std::vector<DocumentStore::SliceDocument> slice;
            for (int d = s * kPerSlice; d < (s + 1) * kPerSlice; ++d)
                slice.push_back({&documents[std::size_t(d)], QString::number(d), QStringLiteral("源")});
            // _exit skips the destructors: the child's copy of folder would otherwise delete the
            // directory the parent still uses.
            if (writer.collectSlice(slice).rows.size() != kPerSlice)
                _exit(2);
        }
        _exit(0);
    }
    QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    // With no wait, a held lock is reported at once, while the slice is still open.
    probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    probe.setDatabaseName(path);
    ASSERT_TRUE(probe.open());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool killed = false;
    while (!killed && std::chrono::steady_clock::now() < end && waitpid(child, nullptr, WNOHANG) == 0) {
        // Past the first slice, so that a slice stored in part would show.
        if (storedRows(probe) > 0 && writeLockHeld(probe))
            killed = ::kill(child, SIGKILL) == 0;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    probe.close();
    probe = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    int status = 0;
    // Waits until the child is really gone, and its locks with it. If the loop has already reaped
    // it, this call fails and status stays 0, which doesn't count as signaled.
    waitpid(child, &status, 0);
    ASSERT_TRUE(killed && WIFSIGNALED(status)) << "the writer ended before it was caught in a slice";

    QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after the kill"));
    file.setDatabaseName(path);
    ASSERT_TRUE(file.open());
    {
        QSqlQuery counts(file);
        // The ids were passed as text; without the cast, 10 would sort before 2 and the check
        // against the running number would fail.
        ASSERT_TRUE(counts.exec(QStringLiteral("select cast(id as integer), count(*) from newrss group by id order by 1")));
        int sources = 0;
        while (counts.next()) {
            EXPECT_EQ(counts.value(0).toInt(), sources) << "the sources stored are the first ones";
            EXPECT_EQ(counts.value(1).toInt(), kItems) << "source " << counts.value(0).toInt() << " is stored in part";
            ++sources;
        }
        EXPECT_EQ(sources % kPerSlice, 0) << sources << " sources: a slice is stored in part";
        EXPECT_GE(sources, kPerSlice);
        EXPECT_LT(sources, kSlices * kPerSlice);
    }
    file.close();
    file = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("after the kill"));
}
