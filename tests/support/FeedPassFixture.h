#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/FeedReader.h"
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "platform/NetworkFetcher.h"
#include "store/DatabaseView.h"
#include "support/CountingFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingTray.h"
#include "support/TempDatabase.h"

#include <QString>
#include <QTcpServer>

#include <chrono>

#include <gtest/gtest.h>

namespace hyt::test {

// A whole update pass over a fresh database with no sources, fetching from a
// server on the loopback: the reader, the ingestion and the cycle.
class FeedPassFixture : public ::testing::Test {
protected:
    FeedPassFixture() = default;
    explicit FeedPassFixture(NetworkFetcher::Limits limits) : fetcher(limits) {}

    // Limits a test can run into quickly: half a second, 4 KiB.
    static NetworkFetcher::Limits smallLimits()
    {
        NetworkFetcher::Limits limits;
        limits.timeout = std::chrono::milliseconds(500);
        limits.maxBytes = 4096;
        return limits;
    }

    // An address on the loopback where nothing listens.
    static QString closedAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(port);
    }

    QString serve(const QString &path, const QByteArray &body, int status = 200, int delayMs = 0)
    {
        LoopbackHttpServer::Response response;
        response.body = body;
        response.status = status;
        response.delayMs = delayMs;
        server.setResponse(path, response);
        return server.url(path);
    }

    void SetUp() override
    {
        // The delivered sources live on the internet; tests use their own.
        db.exec(QStringLiteral("delete from rssid"));
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        sources.setDatabaseName(db.path());
        sources.setRecordSource(QStringLiteral("rssid"));
        cycle.resetSharedState();
    }

    TempDatabase db;
    LoopbackHttpServer server;
    DatabaseView items;
    DatabaseView sources;
    NewItems newItems;
    NetworkFetcher fetcher;
    CountingFetcher counted{fetcher};
    FeedReader reader{counted};
    FeedIngestion ingestion{reader, items, newItems};
    UpdateCycle cycle{ingestion, sources, newItems};
    RecordingTray tray{cycle};
};

} // namespace hyt::test
