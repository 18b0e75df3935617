#pragma once

#include "skin/SkinClassGroup.h"

#include <QImage>

#include <array>
#include <bitset>
#include <memory>

class QWidget;

namespace hyt {

// The values the skin keeps per widget. Each is mirrored in the widget's dynamic
// property of the same name, so tests and tools can read them; a value never
// set reads 0 and has no property.
enum class SkinValue {
    OldState,   // "OLDSTATE": the visual state last drawn: 0 normal, 1 hot, 2 pressed, 3 disabled
    AlphaLevel, // "ALPHALEVEL": opacity 0–255 of the push button's next blend
    MouseFlag,  // "MOUSEFLAG": 1 while the mouse is inside, since its first move there
    TimerId,    // "TIMERID": the running fade timer; 0 for none
    OldStyle,   // "OLDSTYLE": the push button's kind at attach (1 default button, else 0)
    HdIndex,    // "HDINDEX": header section under the pressed left button; -1 for none
    HmIndex,    // "HMINDEX": header section under the mouse; -1 for none
};
inline constexpr int SkinValueCount = 7;
const char *SkinValueName(SkinValue value);

// Room for what one family keeps beyond the values (a push button's faces).
class SkinFamilyData {
public:
    virtual ~SkinFamilyData() = default;
};

// One attached widget's entry in the engine's table. The entry dies with its
// widget: its destructor never touches the widget, which may be half destroyed.
class SkinState {
public:
    SkinState(QWidget *widget, SkinClassGroup group) : m_widget(widget), m_group(group) {}

    QWidget *widget() const { return m_widget; }
    SkinClassGroup group() const { return m_group; }

    int get(SkinValue value) const { return m_values[size_t(value)]; }
    void set(SkinValue value, int number);

    // The rendered surfaces of states 0 to 3, mirrored as "HDC0" … "HDC3".
    const QImage &surface(int index) const { return m_surfaces.at(size_t(index)); }
    void setSurface(int index, const QImage &surface);

    template <typename Data>
    Data *data() const
    {
        return static_cast<Data *>(m_data.get());
    }
    void setData(std::unique_ptr<SkinFamilyData> data) { m_data = std::move(data); }

    // Takes every mirrored property off the widget (at detach, the widget alive).
    void removeProperties();

private:
    QWidget *m_widget;
    SkinClassGroup m_group;
    std::array<int, SkinValueCount> m_values{};
    std::bitset<SkinValueCount> m_mirrored;
    std::array<QImage, 4> m_surfaces;
    std::bitset<4> m_surfacesMirrored;
    std::unique_ptr<SkinFamilyData> m_data;
};

} // namespace hyt
