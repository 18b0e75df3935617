#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace hyt::bench {

class BenchDatabase;

// Sources on the loopback hosts 127.0.0.1 to 127.0.0.<hosts>, the same number
// on each, entered in the database's rssid in host order; every host answers
// `delayMs` late with the RSS document `body` gives for the path.
class LoopbackSources {
public:
    using Body = std::function<QByteArray(int host, const QString &path)>;

    LoopbackSources(BenchDatabase &db, int hosts, int perHost, int delayMs, Body body);
    ~LoopbackSources();

    // The server of host 127.0.0.<host>, from 1.
    test::LoopbackHttpServer &host(int host) { return *m_servers.at(host - 1); }

private:
    std::vector<std::unique_ptr<test::LoopbackHttpServer>> m_servers;
};

} // namespace hyt::bench
