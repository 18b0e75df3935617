#include "skin/SkinClassGroup.h"

#include <QWidget>

#include <utility>

namespace hyt {

namespace {

// Qt's classes for the window classes the skin recognises, in the order they are
// tried: a class is matched by the first entry it inherits from.
constexpr std::pair<const char *, SkinClassGroup> ClassTable[] = {
    {"QComboBoxPrivateContainer", SkinClassGroup::DropDownList},
    {"QDialog", SkinClassGroup::DialogOrForm},
    {"QMainWindow", SkinClassGroup::DialogOrForm},
    {"QPushButton", SkinClassGroup::PushButton},
    {"QComboBox", SkinClassGroup::ComboBox},
    {"QCheckBox", SkinClassGroup::CheckBox},
    {"QRadioButton", SkinClassGroup::OptionButton},
    {"QProgressBar", SkinClassGroup::ProgressBar},
    {"QHeaderView", SkinClassGroup::Header},
};

} // namespace

SkinClassGroup ClassGroupOf(const QWidget *widget)
{
    if (!widget)
        return SkinClassGroup::None;
    for (const auto &[className, group] : ClassTable) {
        if (widget->inherits(className))
            return group;
    }
    if (widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
        return SkinClassGroup::DialogOrForm;
    return SkinClassGroup::None;
}

} // namespace hyt
