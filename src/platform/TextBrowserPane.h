#pragma once

#include "platform/BrowserPane.h"
#include "platform/CancelToken.h"

#include <QPointer>

#include <functional>

class QTextBrowser;

namespace hyt {

// The browser pane of a build without a web engine. It shows the documents
// the program writes (its own page of links) and nothing from the web: a web
// address handed to navigate() ends as a failed load, once, after the call
// returns, so the program writes its own page instead. "about:blank" empties
// the pane and never fails. Every link clicked goes to `openExternally`.
class TextBrowserPane final : public BrowserPane {
    Q_OBJECT
public:
    explicit TextBrowserPane(std::function<void(const QUrl &)> openExternally, QObject *parent = nullptr);
    ~TextBrowserPane() override;

    QWidget *widget() override;
    void navigate(const QUrl &url) override;
    bool isBusy() const override { return m_busy; }
    void setSilent(bool) override {}
    void writeDocument(const QString &html) override;

private:
    QPointer<QTextBrowser> m_view;
    bool m_busy = false;
    // The navigation under way, superseded by the next one or a written page.
    CancelToken m_navigation;
};

} // namespace hyt
