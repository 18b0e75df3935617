#pragma once

#include <QObject>
#include <QWidget>

namespace hyt {

// An event filter that lives as long as the widget it serves: the widget owns
// it, so nothing else keeps it and it never outlives what it watches.
//
// A filter `F` derives from WidgetFilter<F, W>, passes its widget (and the
// part of it to watch, the widget itself unless named) to this constructor
// and overrides eventFilter(); F::attach(widget) gives a widget one, and
// nothing to no widget.
template <class Filter, class Widget = QWidget>
class WidgetFilter : public QObject {
public:
    static void attach(Widget *widget)
    {
        if (widget)
            new Filter(widget);
    }

protected:
    explicit WidgetFilter(Widget *widget, QObject *watched = nullptr)
        : QObject(widget)
        , m_widget(widget)
    {
        (watched ? watched : widget)->installEventFilter(this);
    }

    Widget *widget() const { return m_widget; }

private:
    Widget *m_widget;
};

} // namespace hyt
