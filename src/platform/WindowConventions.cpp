#include "platform/WindowConventions.h"

#include "platform/NoTaskbarButton.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QWidget>

namespace hyt {

namespace {

// Enter on the selected row does what a double-click does, and goes no further:
// a dialog's default button does not take it too.
class EnterOpensRow : public QObject {
public:
    EnterOpensRow(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> open)
        : QObject(list)
        , m_list(list)
        , m_open(std::move(open))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
        if (!selected.isEmpty())
            m_open(selected.first());
        return true;
    }

private:
    QTreeWidget *m_list;
    std::function<void(QTreeWidgetItem *)> m_open;
};

} // namespace

void WindowConventions::setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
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
}

void WindowConventions::openRowsWith(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> open)
{
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [open](QTreeWidgetItem *item) {
        if (item)
            open(item);
    });
    new EnterOpensRow(list, std::move(open));
}

void WindowConventions::makeToolWindow(QWidget *window)
{
    // A tool window has no taskbar button on Windows; the X11 desktops are told so.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    NoTaskbarButton::attach(window);
}

} // namespace hyt
