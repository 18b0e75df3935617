#include "platform/TextBrowserPane.h"

#include <QTextBrowser>
#include <QTimer>

namespace hyt {

TextBrowserPane::TextBrowserPane(std::function<void(const QUrl &)> openExternally, QObject *parent)
    : BrowserPane(parent)
    , m_view(new QTextBrowser)
{
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pane keeps its page: a click opens the user's browser, never the pane.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    connect(m_view, &QTextBrowser::anchorClicked, this,
            [open = std::move(openExternally)](const QUrl &url) { open(url); });
}

TextBrowserPane::~TextBrowserPane()
{
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget *TextBrowserPane::widget()
{
    return m_view;
}

void TextBrowserPane::navigate(const QUrl &url)
{
    m_navigation.cancel();
    m_navigation = CancelToken();
    m_view->clear();
    if (url == QUrl(QStringLiteral("about:blank"))) {
        m_busy = false;
        return;
    }
    m_busy = true;
    // Told after the caller's own steps, as a real load would be; a later
    // navigation or a written page supersedes it.
    QTimer::singleShot(0, this, [this, navigation = m_navigation, url] {
        if (navigation.cancelled())
            return;
        m_busy = false;
        Q_EMIT navigationError(url);
    });
}

void TextBrowserPane::writeDocument(const QString &html)
{
    m_navigation.cancel();
    m_busy = false;
    m_view->setHtml(html);
}

} // namespace hyt
