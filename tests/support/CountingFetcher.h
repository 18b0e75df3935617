#pragma once

#include "platform/Fetcher.h"

namespace hyt::test {

// A real fetcher behind it, counting the pass loads set out through it.
class CountingFetcher : public Fetcher {
public:
    explicit CountingFetcher(Fetcher &real) : m_real(real) {}

    std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) override
    {
        return m_real.fetch(address, std::move(done));
    }
    std::shared_ptr<FetchTicket> fetchForPass(const QString &address, Done done) override
    {
        ++passLoads;
        return m_real.fetchForPass(address, std::move(done));
    }

    void forgetDocument(const QString &address) override { m_real.forgetDocument(address); }

    int passLoads = 0;

private:
    Fetcher &m_real;
};

} // namespace hyt::test
