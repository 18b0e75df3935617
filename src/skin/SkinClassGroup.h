#pragma once

class QWidget;

namespace hyt {

// What the skin does with a widget beyond attaching it: the family of controls
// it belongs to. Every widget of a skinned window is attached whatever its group;
// the group decides which family handles its events and what state it keeps.
enum class SkinClassGroup {
    None,         // list views, text boxes, labels, containers, the browser pane …
    DialogOrForm, // every top-level window that is not a popup
    PushButton,
    ComboBox,
    DriveList,    // no Qt class falls here
    CheckBox,
    OptionButton,
    ProgressBar,
    Header,
    DataList,     // no Qt class falls here
    DropDownList, // a combo box's popup list
    Grid,         // no Qt class falls here
};
inline constexpr int SkinClassGroupCount = 12;

// The group of a widget, by the first entry of the class table it inherits from
// (most specific classes first); windows without an entry are forms.
SkinClassGroup ClassGroupOf(const QWidget *widget);

} // namespace hyt
