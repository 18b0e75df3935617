/*
 * Puts the skin on widget trees and takes it off again, passing each attached widget's events to
 * the family that owns its group. The table and the count move together: attachOne adds to both,
 * detachOne and forget take from both, and at zero countDown releases what buildSkins set up.
 * Widgets may be deleted while a tree is being walked, so children are held through QPointer and
 * checked before use.
 */
#include "skin/SkinEngine.h"

#include "skin/SkinFamilies.h"
#include "skin/SkinHandler.h"
#include "skin/SkinShowWatcher.h"
#include "skin/SkinState.h"
#include "skin/SkinStyle.h"

#include <QCoreApplication>
#include <QList>
#include <QMouseEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace hyt {

namespace {

// Turns null by itself when the engine is deleted, so stateOf and bitmaps can still be called
// afterwards.
QPointer<SkinEngine> TheEngine;

const char *const AttachedMark = "PROCADDR";

// The widget's children that are widgets, held so that one deleted meanwhile is skipped.
QList<QPointer<QWidget>> childWidgets(const QWidget *widget)
{
    // A copy of the list, because work on one child may add or remove others while the caller
    // loops.
    QList<QPointer<QWidget>> children;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            children.append(static_cast<QWidget *>(child));
    }
    return children;
}

} // namespace

SkinEngine &SkinEngine::instance()
{
    if (!TheEngine)
        TheEngine = new SkinEngine(QCoreApplication::instance());
    return *TheEngine;
}

SkinEngine::SkinEngine(QObject *parent)
    : QObject(parent), m_families(SkinFamilies()), m_watcher(std::make_unique<SkinShowWatcher>(*this))
{
}

// Defined here because the header only declares SkinHandler, SkinState and SkinShowWatcher, and
// their unique_ptr members need the full types to delete them.
SkinEngine::~SkinEngine() = default;

SkinState *SkinEngine::stateOf(const QWidget *widget)
{
    if (!TheEngine || !widget)
        return nullptr;
    const auto found = TheEngine->m_entries.find(widget);
    return found == TheEngine->m_entries.end() ? nullptr : found->second.state.get();
}

const SkinBitmaps &SkinEngine::bitmaps()
{
    static const SkinBitmaps none;
    return TheEngine ? TheEngine->m_bitmaps : none;
}

int SkinEngine::skinWindow(QWidget *window)
{
    if (!m_built)
        buildSkins();
    return attach(window);
}

int SkinEngine::attach(QWidget *widget)
{
    if (!widget || m_entries.count(widget))
        return 0;
    // A widget attached without SkinWindow still draws from real skins.
    if (!m_built)
        buildSkins();
    // A child already attached answers 0 at once, so none is counted twice. The 1 returned stands
    // for the whole tree; windowCount gives the number of widgets.
    for (const QPointer<QWidget> &child : childWidgets(widget)) {
        if (child && !child->isWindow())
            attach(child);
    }
    attachOne(widget);
    return 1;
}

int SkinEngine::detach(QWidget *widget)
{
    if (!widget || !m_entries.count(widget))
        return 0;
    // The widget goes last, so its own count keeps the skins alive while its descendants are
    // detached.
    detachDescendants(widget);
    detachOne(widget);
    return 1;
}

void SkinEngine::buildSkins()
{
    m_bitmaps = BuildSkinBitmaps();
    m_built = true;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(m_watcher.get());
}

void SkinEngine::releaseSkins()
{
    m_bitmaps = {};
    m_built = false;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(m_watcher.get());
    // Widgets being destroyed may still point at the style: let it go later.
    if (m_style)
        m_style->deleteLater();
    // Cleared at once, so that the next attachOne makes a new style instead of using one due for
    // deletion.
    m_style = nullptr;
}

void SkinEngine::attachOne(QWidget *widget)
{
    if (!m_style)
        m_style = new SkinStyle(m_families);
    const SkinClassGroup group = ClassGroupOf(widget);
    // The reference stays valid even if other widgets are attached meanwhile: unordered_map does
    // not move its elements when it grows.
    Entry &entry = m_entries[widget];
    entry.state = std::make_unique<SkinState>(widget, group);
    // Only a style set on the widget itself is remembered. Otherwise ownStyle stays null, and
    // passing null to setStyle on detaching brings back the application's style.
    if (widget->testAttribute(Qt::WA_SetStyle))
        entry.ownStyle = widget->style();
    ++m_count;

    // Must come before setStyle, as it records the style in use until now.
    widget->setProperty(AttachedMark, QVariant::fromValue(quintptr(widget->style())));
    widget->installEventFilter(this);
    entry.destroyed = connect(widget, &QObject::destroyed, this, &SkinEngine::forget);
    if (SkinHandler *family = familyOf(group))
        family->attach(*widget, *entry.state);
    widget->setStyle(m_style);
    widget->update();
}

void SkinEngine::detachDescendants(QWidget *widget)
{
    // A popup (a combo box's list) goes with its owner; other windows go by themselves.
    for (const QPointer<QWidget> &child : childWidgets(widget)) {
        if (!child || (child->isWindow() && child->windowType() != Qt::Popup))
            continue;
        // Done even for a child without an entry, since attached widgets may sit below it.
        detachDescendants(child);
        if (m_entries.count(child.data()))
            detachOne(child);
    }
}

void SkinEngine::detachOne(QWidget *widget)
{
    const auto found = m_entries.find(widget);
    if (found == m_entries.end())
        return;
    // The entry leaves the table first, so events raised by the steps below find none in
    // eventFilter and pass through.
    Entry entry = std::move(found->second);
    m_entries.erase(found);

    if (SkinHandler *family = familyOf(entry.state->group()))
        family->detach(*widget, *entry.state);
    disconnect(entry.destroyed);
    widget->removeEventFilter(this);
    widget->setStyle(entry.ownStyle);
    entry.state->removeProperties();
    widget->setProperty(AttachedMark, QVariant());
    widget->update();
    // Comes last, because it may release the style this widget has just left.
    countDown();
}

// The address serves only as a key, and the count falls only if an entry was really erased.
void SkinEngine::forget(QObject *object)
{
    // The widget is being destroyed: bookkeeping only.
    if (m_entries.erase(object))
        countDown();
}

void SkinEngine::countDown()
{
    if (--m_count <= 0) {
        m_count = 0;
        releaseSkins();
    }
}

bool SkinEngine::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = m_entries.find(watched);
    if (found == m_entries.end())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    SkinState &state = *found->second.state;

    // ChildPolished rather than ChildAdded: a child just being added may not be fully constructed,
    // and its class could not be told yet.
    if (event->type() == QEvent::ChildPolished) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            attach(static_cast<QWidget *>(child));
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // After the release has done its work: the check and option boxes beside it
        // show their new values.
        QPointer<QWidget> root = widget->parentWidget() ? widget->parentWidget() : widget;
        // The filter runs before the widget handles the release, so the values are still the old
        // ones here; the zero timer fires back in the event loop. With the engine as context, the
        // call is dropped if the engine is gone.
        QTimer::singleShot(0, this, [this, root] {
            if (root)
                refreshChecksUnder(root);
        });
    }
    SkinHandler *family = familyOf(state.group());
    // True from the family stops the event here; without a family it goes on to the widget.
    return family && family->event(*widget, *event, state);
}

void SkinEngine::refreshChecksUnder(QWidget *root)
{
    for (const QPointer<QWidget> &child : childWidgets(root)) {
        if (!child || child->isWindow())
            continue;
        if (SkinState *state = stateOf(child)) {
            if (SkinHandler *family = familyOf(state->group()))
                family->refresh(*child, *state);
        }
        // Checked again, in case refreshing led to the child's deletion. Children without an entry
        // are searched too.
        if (child)
            refreshChecksUnder(child);
    }
}

SkinHandler *SkinEngine::familyOf(SkinClassGroup group) const
{
    // The first family that owns the group wins. Null is an ordinary answer, which callers must
    // check for.
    for (const auto &family : m_families) {
        if (family->owns(group))
            return family.get();
    }
    return nullptr;
}

} // namespace hyt
