#pragma once

#include "skin/SkinBitmaps.h"
#include "skin/SkinClassGroup.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStyle>

#include <memory>
#include <unordered_map>
#include <vector>

class QWidget;

namespace hyt {

class SkinHandler;
class SkinShowWatcher;
class SkinState;
class SkinStyle;

// The skin of this process: the five bitmaps, the count of attached widgets and
// the table of their entries. Attaching a widget gives it an entry (its values,
// mirrored in dynamic properties, with "PROCADDR" marking it attached), the
// engine's event filter and the skin's style; its family (SkinFamilies) then
// handles its events and draws through the style. Detaching is the reverse.
//
// A widget is attached with all its descendants that are not windows, the
// descendants first, and each counts once. Widgets that join an attached parent
// later are attached when the parent hears they are polished. While anything is
// attached, dialogs that are shown, and popups whose parent is attached (a combo
// box's list, a menu), are attached by themselves before their first paint.
// A destroyed widget is forgotten without being touched. When the count falls
// to 0 the bitmaps and the style are released; the next SkinWindow builds them.
class SkinEngine : public QObject {
    Q_OBJECT
public:
    // Made on first use, owned by the application object.
    static SkinEngine &instance();

    int skinWindow(QWidget *window);
    int attach(QWidget *widget);
    int detach(QWidget *widget);
    int windowCount() const { return m_count; }
    bool skinsBuilt() const { return m_built; }

    // For the families: a widget's entry (null when it is not attached), and the
    // bitmaps (null images while no skin is built).
    static SkinState *stateOf(const QWidget *widget);
    static const SkinBitmaps &bitmaps();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        std::unique_ptr<SkinState> state;
        QPointer<QStyle> ownStyle;
        QMetaObject::Connection destroyed;
    };

    explicit SkinEngine(QObject *parent);
    ~SkinEngine() override;

    void buildSkins();
    void releaseSkins();
    void attachOne(QWidget *widget);
    void detachDescendants(QWidget *widget);
    void detachOne(QWidget *widget);
    void forget(QObject *object);
    void countDown();
    void refreshChecksUnder(QWidget *root);
    SkinHandler *familyOf(SkinClassGroup group) const;

    std::vector<std::unique_ptr<SkinHandler>> m_families;
    std::unordered_map<const QObject *, Entry> m_entries;
    SkinBitmaps m_bitmaps;
    bool m_built = false;
    int m_count = 0;
    SkinStyle *m_style = nullptr;
    std::unique_ptr<SkinShowWatcher> m_watcher;
};

} // namespace hyt
