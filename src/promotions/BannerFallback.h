#pragma once

#include <QObject>
#include <QStringList>

namespace hyt {

class BrowserPane;

// Writes the page of banner links into the pane whenever a load in it fails.
class BannerFallback : public QObject {
    Q_OBJECT
public:
    BannerFallback(BrowserPane &pane, QStringList bannerLinks, QObject *parent = nullptr);

private:
    void write();

    BrowserPane &m_pane;
    QStringList m_links;
    bool m_waiting = false;
};

} // namespace hyt
