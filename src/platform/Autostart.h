#pragma once

#include <QString>

namespace hyt {

// The entry that starts the program when the user logs on.
//
// Contract: read() tells a missing entry apart from one that could not be
// read; write() creates or replaces the entry; remove() deletes it, and
// removing an entry that is not there succeeds. Nothing here reports to the
// user or throws.
class Autostart {
public:
    enum class Status { Present, Missing, Failed };
    struct Reading {
        Status status = Status::Failed;
        QString data;   // the command the entry starts, when present
    };

    virtual ~Autostart() = default;
    virtual Reading read(const QString &name) = 0;
    virtual bool write(const QString &name, const QString &data) = 0;
    virtual bool remove(const QString &name) = 0;
};

} // namespace hyt
