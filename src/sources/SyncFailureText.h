#pragma once

#include "sync/SyncService.h"

#include <QString>

namespace hyt {

// The words the sync window uses for how a call to the server went, with
// what the server or the transport said after them.
class SyncFailureText {
public:
    static QString of(const SyncFailure &failure);
};

} // namespace hyt
