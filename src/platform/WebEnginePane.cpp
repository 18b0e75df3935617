#include "platform/WebEnginePane.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace hyt {

// A page that raises no dialogs when silent and sends new windows, and every
// click, outside.
class SilentPage final : public QWebEnginePage {
public:
    SilentPage(std::function<void(const QUrl &)> openExternally, QObject *parent)
        : QWebEnginePage(parent)
        , m_openExternally(std::move(openExternally))
    {
        // No window of ours opens and nothing is loaded: the address goes straight out.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            if (!request.requestedUrl().isEmpty())
                m_openExternally(request.requestedUrl());
        });
    }

    bool silent = false;
    bool written = false;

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

    // A click never moves the pane, whatever page it shows and whatever the
    // link's target: the user's browser takes it. The pane keeps its own page.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) {
            m_openExternally(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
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
    m_page->written = false;
    m_view->load(url);
}

void WebEnginePane::setSilent(bool silent)
{
    m_page->silent = silent;
}

void WebEnginePane::writeDocument(const QString &html)
{
    m_busy = true;
    m_page->written = true;
    m_view->setHtml(html, QUrl(QStringLiteral("about:blank")));
}

void WebEnginePane::loadingChanged(const QWebEngineLoadingInfo &info)
{
    // A load superseded by the next navigation stops; only a real failure counts.
    m_busy = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || m_page->written)
        return;
    const QString scheme = info.url().scheme();
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data"))
        return;
    Q_EMIT navigationError(info.url());
}

} // namespace hyt
