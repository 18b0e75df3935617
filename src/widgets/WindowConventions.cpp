#include "widgets/WindowConventions.h"

#include "widgets/NoTaskbarButton.h"
#include "widgets/OnePaintWhenShown.h"
#include "widgets/OwnMnemonicsFirst.h"
#include "widgets/UnchangedByActivation.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

namespace hyt {

namespace {

// Keys on the selected row do what a mouse does on it, and go no further: a
// dialog's default button does not take Enter too, nor the row's check box Space.
// With Space the row that has the focus mark is chosen too, as Space chooses it
// in any list.
class KeysActOnRow : public QObject {
public:
    KeysActOnRow(QTreeWidget *list, bool space, std::function<void(QTreeWidgetItem *)> act)
        : QObject(list)
        , m_list(list)
        , m_space(space)
        , m_act(std::move(act))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool space = m_space && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier;
        if (!enter && !space)
            return false;
        QList<QTreeWidgetItem *> selected = m_list->selectedItems();
        // The row with the focus mark, which the list gave on taking the focus, counts as chosen.
        if (selected.isEmpty() && m_space && m_list->currentItem()) {
            m_list->currentItem()->setSelected(true);
            selected = m_list->selectedItems();
        }
        if (!selected.isEmpty())
            m_act(selected.first());
        return true;
    }

private:
    QTreeWidget *m_list;
    bool m_space;
    std::function<void(QTreeWidgetItem *)> m_act;
};

} // namespace

void WindowConventions::setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void WindowConventions::nameAfter(QWidget *control, const QLabel *label)
{
    QString name = label->text().trimmed();
    while (name.endsWith(u':') || name.endsWith(u'：'))
        name.chop(1);
    control->setAccessibleName(name.trimmed());
}

void WindowConventions::setUpReportList(QTreeWidget *list, std::initializer_list<ListColumn> columns)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsMovable(false);
    // Every column keeps its design width; none fills the rest.
    list->header()->setStretchLastSection(false);
    if (columns.size() > 0)
        ListColumns::apply(list, columns);
    UnchangedByActivation::attach(list);
}

void WindowConventions::openRowsWith(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> open)
{
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [open](QTreeWidgetItem *item) {
        if (item)
            open(item);
    });
    new KeysActOnRow(list, false, std::move(open));
}

void WindowConventions::clickRowsWithKeys(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> click)
{
    new KeysActOnRow(list, true, std::move(click));
}

void WindowConventions::makeToolWindow(QWidget *window)
{
    // A tool window has no taskbar button on Windows; the X11 desktops are told so.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    NoTaskbarButton::attach(window);
    OnePaintWhenShown::attach(window);
    OwnMnemonicsFirst::attach(window);
}

} // namespace hyt
