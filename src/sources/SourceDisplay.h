#pragma once

#include <QString>

namespace hyt {

// What the sources window asks of the main window when a source is clicked:
// show its items (RssXmlPrase with address and number), write its name beside
// "当前栏目:", and bring the main window up.
class SourceDisplay {
public:
    virtual ~SourceDisplay() = default;
    virtual void showSource(const QString &address, const QString &sourceId, const QString &name) = 0;
};

} // namespace hyt
