/*
 * Keeps logon entries in a map, so that a read sees earlier writes and removals, and counts the
 * calls of each kind.
 */
#pragma once

#include "platform/Autostart.h"

#include <map>

namespace hyt::test {

// An in-memory logon entry store; `failing` makes every call fail as a
// backend without access would.
class FakeAutostart : public Autostart {
public:
    Reading read(const QString &name) override
    {
        // Counted before the failure check, so refused calls count too.
        ++reads;
        if (failing)
            return {Status::Failed, {}};
        const auto it = entries.find(name);
        return it == entries.end() ? Reading{Status::Missing, {}} : Reading{Status::Present, it->second};
    }
    bool write(const QString &name, const QString &data) override
    {
        ++writes;
        if (failing)
            return false;
        entries[name] = data;
        return true;
    }
    bool remove(const QString &name) override
    {
        ++removes;
        if (failing)
            return false;
        // Removing a name that has no entry succeeds as well, since erase then does nothing.
        entries.erase(name);
        return true;
    }

    bool failing = false;
    std::map<QString, QString> entries;
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

} // namespace hyt::test
