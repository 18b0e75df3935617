#pragma once

#include "feeds/UpdateCycle.h"

#include <QList>
#include <QObject>

namespace hyt::test {

// A tray that only notes which picture the cycle asked it to show.
class RecordingTray : public QObject {
public:
    explicit RecordingTray(UpdateCycle &cycle)
    {
        connect(&cycle, &UpdateCycle::trayIconChanged, this, [this](int pictureIndex) { shown.append(pictureIndex); });
    }
    QList<int> shown;
};

} // namespace hyt::test
