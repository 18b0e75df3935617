/*
 * Stands in for a browser pane with an empty holder widget. Requests are queued as closures until
 * the holder's first show event, when make() builds the real pane inside it and replays them in
 * order. From then on they go straight through.
 */
#include "platform/DeferredBrowserPane.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace hyt {

DeferredBrowserPane::DeferredBrowserPane(Factory make, QObject *parent)
    : BrowserPane(parent)
    , m_make(std::move(make))
    , m_holder(new QWidget)
{
    m_holder->installEventFilter(this);
}

DeferredBrowserPane::~DeferredBrowserPane()
{
    // A holder with a parent is deleted by that parent; one already destroyed reads as null.
    if (m_holder && !m_holder->parent())
        delete m_holder;
}

QWidget *DeferredBrowserPane::widget()
{
    return m_holder;
}

void DeferredBrowserPane::navigate(const QUrl &url)
{
    request([url](BrowserPane &pane) { pane.navigate(url); });
}

bool DeferredBrowserPane::isBusy() const
{
    return m_pane ? m_pane->isBusy() : !m_waiting.isEmpty();
}

void DeferredBrowserPane::setSilent(bool silent)
{
    request([silent](BrowserPane &pane) { pane.setSilent(silent); });
}

void DeferredBrowserPane::writeDocument(const QString &html)
{
    request([html](BrowserPane &pane) { pane.writeDocument(html); });
}

void DeferredBrowserPane::request(std::function<void(BrowserPane &)> call)
{
    if (m_pane)
        call(*m_pane);
    else
        m_waiting.append(std::move(call));
}

bool DeferredBrowserPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holder) {
        if (event->type() == QEvent::Show && !m_pane)
            make();
        else if (event->type() == QEvent::Resize && m_pane && !m_fitQueued) {
            // Several resizes before the queued fit() runs lead to a single call.
            m_fitQueued = true;
            QMetaObject::invokeMethod(this, &DeferredBrowserPane::fit, Qt::QueuedConnection);
        }
    }
    return BrowserPane::eventFilter(watched, event);
}

void DeferredBrowserPane::make()
{
    m_pane = m_make();
    connect(m_pane.get(), &BrowserPane::navigationError, this, &BrowserPane::navigationError);
    QWidget *view = m_pane->widget();
    view->setParent(m_holder);
    // Earlier resizes were ignored for lack of a pane, so the size is taken here.
    view->setGeometry(m_holder->rect());
    view->show();
    // The queue is emptied first and m_pane is already set, so a request made during the replay
    // goes directly to the pane and cannot alter the list being walked.
    for (const auto &call : std::exchange(m_waiting, {}))
        call(*m_pane);
}

void DeferredBrowserPane::fit()
{
    m_fitQueued = false;
    if (m_holder && m_pane)
        m_pane->widget()->setGeometry(m_holder->rect());
}

} // namespace hyt
