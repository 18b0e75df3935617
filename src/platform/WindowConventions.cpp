#include "platform/WindowConventions.h"

#include "platform/NoTaskbarButton.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>

namespace hyt {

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

void WindowConventions::makeToolWindow(QWidget *window)
{
    // A tool window has no taskbar button on Windows; the X11 desktops are told so.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    NoTaskbarButton::attach(window);
}

} // namespace hyt
