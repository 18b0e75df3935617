#pragma once

#include "platform/CredentialStore.h"
#include "support/Wait.h"

#include <QtGlobal>

#include <optional>
#include <ostream>

namespace hyt {

inline void PrintTo(CredentialResult::Failure failure, std::ostream *os)
{
    constexpr const char *names[] = {"None", "NoStore", "NoSuchEntry", "Refused"};
    *os << names[int(failure)];
}

namespace test {

// A credential store's calls, waited for one by one. A call whose answer
// comes from inside the call itself, or never, is told as a Refused result
// with a detail saying so.
class CredentialCalls {
public:
    explicit CredentialCalls(CredentialStore &store) : m_store(store) {}

    CredentialResult read(const QString &key)
    {
        return await([&](CredentialStore::Done done) { m_store.read(key, std::move(done)); });
    }
    CredentialResult write(const QString &key, const QString &secret)
    {
        return await([&](CredentialStore::Done done) { m_store.write(key, secret, std::move(done)); });
    }
    CredentialResult remove(const QString &key)
    {
        return await([&](CredentialStore::Done done) { m_store.remove(key, std::move(done)); });
    }

private:
    template <typename Call>
    static CredentialResult await(Call call)
    {
        std::optional<CredentialResult> answer;
        int answers = 0;
        call([&](const CredentialResult &result) {
            answer = result;
            ++answers;
        });
        if (answer)
            return failure(QStringLiteral("answered from inside the call"));
        if (!waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(40)))
            return failure(QStringLiteral("no answer"));
        // A second answer would come from the event loop too.
        QTest::qWait(20);
        if (answers != 1)
            return failure(QStringLiteral("answered %1 times").arg(answers));
        return *answer;
    }

    static CredentialResult failure(const QString &why)
    {
        CredentialResult result;
        result.failure = CredentialResult::Failure::Refused;
        result.detail = QStringLiteral("[test] ") + why;
        return result;
    }

    CredentialStore &m_store;
};

} // namespace test
} // namespace hyt
