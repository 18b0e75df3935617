#include "promotions/BannerFallback.h"

#include "platform/BrowserPane.h"
#include "promotions/BannerPage.h"

#include <QTimer>
#include <QUrl>

namespace hyt {

namespace {

// How often a busy pane is asked again.
constexpr int kBusyRetryMs = 50;

} // namespace

BannerFallback::BannerFallback(BrowserPane &pane, QStringList bannerLinks, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
    , m_links(std::move(bannerLinks))
{
    connect(&m_pane, &BrowserPane::navigationError, this, &BannerFallback::write);
}

void BannerFallback::write()
{
    // The page goes in only once the pane has settled; the event loop runs
    // meanwhile, and failures while it waits add no second wait.
    if (m_pane.isBusy()) {
        if (!m_waiting) {
            m_waiting = true;
            QTimer::singleShot(kBusyRetryMs, this, [this] {
                m_waiting = false;
                write();
            });
        }
        return;
    }
    const QString document = BannerPage::document(m_links);
    m_pane.navigate(QUrl(QStringLiteral("about:blank")));
    m_pane.setSilent(true);
    m_pane.writeDocument(document);
}

} // namespace hyt
