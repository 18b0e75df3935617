#pragma once

#include "platform/CancelToken.h"

#include <QStringList>

#include <functional>

namespace hyt {

// Brings the items of some sources another way than fetching them (an
// account on an aggregator), at the start of each update pass, the same road
// as fetched ones: stored in the items table and appended to NewItems.
//
// Contract:
// - supply() is called from home at the start of a pass; `done` comes once,
//   from the event loop, unless `alive` is cancelled first (the pass is gone).
// - `carried` are the stored addresses of the sources whose items were
//   brought: the pass does not fetch them. An empty list (nothing carried,
//   or the other way failed) leaves every source to the fetch.
class PassSupplier {
public:
    struct Supplied {
        QStringList carried;
        // The new items appended to NewItems.
        int found = 0;
    };
    using Done = std::function<void(const Supplied &)>;

    virtual ~PassSupplier() = default;
    virtual void supply(const CancelToken &alive, Done done) = 0;
};

} // namespace hyt
