/*
 * Stands in for a browser pane with a plain widget, keeping what it was told to load or write in
 * lists, in call order.
 */
#pragma once

#include "platform/BrowserPane.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace hyt::test {

// A blank widget standing in for the web view; records navigations.
class FakeBrowserPane : public BrowserPane {
public:
    FakeBrowserPane() : m_widget(new QWidget) { m_widget->setObjectName(QStringLiteral("WebBrowser1")); }
    ~FakeBrowserPane() override
    {
        // A parent deletes its child widgets itself, and the QPointer is null once that has
        // happened; only a widget without a parent is deleted here.
        if (m_widget && !m_widget->parent())
            delete m_widget;
    }

    QWidget *widget() override { return m_widget; }
    void navigate(const QUrl &url) override { navigations.append(url); }
    bool isBusy() const override { return busy; }
    void setSilent(bool on) override { silent = on; }
    void writeDocument(const QString &html) override { documents.append(html); }

    void fail(const QUrl &url) { Q_EMIT navigationError(url); }

    QList<QUrl> navigations;
    QStringList documents;
    bool busy = false;
    bool silent = false;

private:
    QPointer<QWidget> m_widget;
};

} // namespace hyt::test
