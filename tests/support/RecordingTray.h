#pragma once

#include "feeds/TrayIconSwitch.h"

#include <QList>

namespace hyt::test {

// A tray that only notes which picture it was asked to show.
class RecordingTray : public TrayIconSwitch {
public:
    void TraySetIcon(int pictureIndex) override { shown.append(pictureIndex); }
    QList<int> shown;
};

} // namespace hyt::test
