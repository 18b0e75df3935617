#include "platform/WebEnginePane.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace hyt {

// A page that raises no dialogs when silent and sends new windows outside.
class SilentPage final : public QWebEnginePage {
public:
    SilentPage(std::function<void(const QUrl &)> openExternally, QObject *parent)
        : QWebEnginePage(parent)
        , m_openExternally(std::move(openExternally))
    {
    }

    bool silent = false;

protected:
    void javaScriptAlert(const QUrl &origin, const QString &message) override
    {
        if (!silent)
            QWebEnginePage::javaScriptAlert(origin, message);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override
    {
        return !silent && QWebEnginePage::javaScriptConfirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &value, QString *result) override
    {
        return !silent && QWebEnginePage::javaScriptPrompt(origin, message, value, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

    // The new window is a page that only hands its first address on, then goes.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *catcher = new QWebEnginePage(profile(), this);
        connect(catcher, &QWebEnginePage::urlChanged, this, [this, catcher](const QUrl &url) {
            if (url.isEmpty())
                return;
            m_openExternally(url);
            catcher->deleteLater();
        });
        return catcher;
    }

private:
    std::function<void(const QUrl &)> m_openExternally;
};

WebEnginePane::WebEnginePane(std::function<void(const QUrl &)> openExternally, QObject *parent)
    : BrowserPane(parent)
    , m_view(new QWebEngineView)
{
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new SilentPage(std::move(openExternally), m_view);
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEnginePane::loadingChanged);
}

WebEnginePane::~WebEnginePane()
{
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget *WebEnginePane::widget()
{
    return m_view;
}

void WebEnginePane::navigate(const QUrl &url)
{
    m_busy = true;
    m_writing = false;
    m_view->load(url);
}

void WebEnginePane::setSilent(bool silent)
{
    m_page->silent = silent;
}

void WebEnginePane::writeDocument(const QString &html)
{
    m_busy = true;
    m_writing = true;
    m_view->setHtml(html, QUrl(QStringLiteral("about:blank")));
}

void WebEnginePane::loadingChanged(const QWebEngineLoadingInfo &info)
{
    // A load superseded by the next navigation stops; only a real failure counts.
    m_busy = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || m_writing)
        return;
    const QString scheme = info.url().scheme();
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data"))
        return;
    Q_EMIT navigationError(info.url());
}

} // namespace hyt
