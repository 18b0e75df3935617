#pragma once

#include "widgets/ListColumns.h"

#include <QColor>

#include <functional>
#include <initializer_list>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace hyt {

// What every window of the program does the same way: the colours of the
// windows' design, text colour, report lists and windows without a taskbar
// button.
class WindowConventions {
public:
    static inline const QColor kDarkRed{192, 0, 0};     // &H000000C0&
    static inline const QColor kLinkBlue{0, 0, 192};    // &H00C00000&
    static inline const QColor kBlue{0, 0, 255};        // &H00FF0000&
    static inline const QColor kNavy{0, 0, 128};        // &H00800000&
    static inline const QColor kViewedRed{255, 0, 0};   // colour value 255
    static inline const QColor kHoverRed{255, 0, 0};

    static void setTextColour(QWidget *widget, const QColor &colour);
    // What a screen reader calls a control: the text of the label beside it,
    // without its closing colon.
    static void nameAfter(QWidget *control, const QLabel *label);

    // A report list: whole rows, one selected at a time, fixed columns of
    // their design widths (a width of 0 hides its column), no tree lines; it
    // is not painted again when its window is activated.
    static void setUpReportList(QTreeWidget *list, std::initializer_list<ListColumn> columns = {});
    // A double-click on a row, or Enter on the selected row, opens it.
    static void openRowsWith(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> open);
    // Enter or Space (without a modifier) on the selected row, or on the row
    // with the focus mark when none is selected, does what a click on it does.
    static void clickRowsWithKeys(QTreeWidget *list, std::function<void(QTreeWidgetItem *)> click);

    // A modeless window with a fixed dialog border, a close box only and no
    // taskbar button, on Windows and on the X11 desktops alike; painted once
    // when it is shown; its own Alt accelerators win over its owner's.
    static void makeToolWindow(QWidget *window);
};

} // namespace hyt
