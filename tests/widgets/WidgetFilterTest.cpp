/*
 * Tests event filters that attach to a widget and watch it or a part of it: first the shared base,
 * then the one that keeps window activation from lists whose colours do not depend on it. Events
 * are sent directly to a widget, and spies count those that get past the filter. This relies on
 * the order of installation, spy first and filter second.
 */
#include "widgets/UnchangedByActivation.h"
#include "widgets/WidgetFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using hyt::UnchangedByActivation;
using hyt::WidgetFilter;

namespace {

// Counts what reaches the object it watches, letting everything through.
class EventSpy : public QObject {
public:
    // Qt calls the filter installed last first. A spy must therefore be installed before the
    // filter under test, or it would also count events that filter eats.
    explicit EventSpy(QObject *watched) { watched->installEventFilter(this); }
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        ++m_counts[event->type()];
        return false;
    }

private:
    QHash<QEvent::Type, int> m_counts;
};

// A filter on a list's viewport that eats what it sees.
class EatingFilter : public WidgetFilter<EatingFilter, QAbstractItemView> {
public:
    // The first argument is the widget the filter belongs to and dies with, the second the object
    // whose events it sees.
    explicit EatingFilter(QAbstractItemView *list) : WidgetFilter(list, list->viewport()) {}

protected:
    bool eventFilter(QObject *, QEvent *) override { return true; }
};

// Delivery is immediate and leaves ownership with the caller, so an event on the stack is enough.
void send(QObject *receiver, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(receiver, &event);
}

TEST(WidgetFilterTest, AFilterWatchesThePartItNamesAndDiesWithItsWidget)
{
    auto list = std::make_unique<QTreeWidget>();
    EventSpy onViewport(list->viewport());
    EventSpy onList(list.get());
    // Remembers the children from before, because attach() is not used to return the filter; the
    // new child is found by comparison.
    const QObjectList before = list->children();
    EatingFilter::attach(list.get());
    // A null widget must be accepted and do nothing.
    EatingFilter::attach(nullptr);
    QPointer<QObject> filter;
    for (QObject *child : list->children()) {
        if (!before.contains(child))
            filter = child;
    }
    ASSERT_FALSE(filter.isNull());

    send(list->viewport(), QEvent::User);
    send(list.get(), QEvent::User);
    EXPECT_EQ(onViewport.count(QEvent::User), 0);
    // The list itself is not watched, so its event arrives although the viewport's was eaten.
    EXPECT_EQ(onList.count(QEvent::User), 1);

    list.reset();
    EXPECT_TRUE(filter.isNull());
}

TEST(UnchangedByActivationTest, AListHearsOfActivationOnlyWhenItsColoursChangeWithIt)
{
    struct Case {
        const char *name;
        bool inactiveDiffers;
        int activationsHeard;
    };
    // With equal colours activation has nothing to repaint and is held back; with a difference it
    // must come through once.
    for (const Case &c : {Case{"same colours", false, 0}, Case{"inactive colours differ", true, 1}}) {
        SCOPED_TRACE(c.name);
        QTreeWidget list;
        QPalette palette = list.palette();
        // Copies the active brush of every role to the inactive group, so the starting palette has
        // no differences whatever the style supplies.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = QPalette::ColorRole(role);
            palette.setBrush(QPalette::Inactive, colourRole, palette.brush(QPalette::Active, colourRole));
        }
        // One differing role is enough to let activation through.
        if (c.inactiveDiffers)
            palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
        list.setPalette(palette);
        EventSpy heard(list.viewport());
        UnchangedByActivation::attach(&list);

        send(list.viewport(), QEvent::WindowActivate);
        send(list.viewport(), QEvent::User);
        EXPECT_EQ(heard.count(QEvent::WindowActivate), c.activationsHeard);
        // Other events pass in both cases.
        EXPECT_EQ(heard.count(QEvent::User), 1);
    }
}

} // namespace
