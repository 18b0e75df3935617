/*
 * Keeps each value and surface twice, in the entry and as a dynamic property of the widget. Reads
 * use the entry's copy; writes update both and set a bit, and the bits tell removeProperties()
 * which properties to take away.
 */
#include "skin/SkinState.h"

#include <QByteArray>
#include <QVariant>
#include <QWidget>

namespace hyt {

namespace {

// Indexed by SkinValue, so the order must follow the enumeration: HdIndex is 5 and yields
// "HDINDEX".
constexpr const char *ValueNames[SkinValueCount] = {"OLDSTATE", "ALPHALEVEL", "MOUSEFLAG", "TIMERID",
                                                    "OLDSTYLE", "HDINDEX",    "HMINDEX"};

QByteArray surfaceName(int index)
{
    return "HDC" + QByteArray::number(index);
}

} // namespace

const char *SkinValueName(SkinValue value)
{
    return ValueNames[size_t(value)];
}

void SkinState::set(SkinValue value, int number)
{
    m_values[size_t(value)] = number;
    m_mirrored.set(size_t(value));
    m_widget->setProperty(SkinValueName(value), number);
}

// at() throws for an index outside 0 to 3, before the bit or the property changes.
void SkinState::setSurface(int index, const QImage &surface)
{
    m_surfaces.at(size_t(index)) = surface;
    m_surfacesMirrored.set(size_t(index));
    m_widget->setProperty(surfaceName(index).constData(), surface);
}

void SkinState::removeProperties()
{
    for (int i = 0; i < SkinValueCount; ++i) {
        // An invalid QVariant makes Qt delete a dynamic property; the stored number and its bit
        // stay.
        if (m_mirrored.test(size_t(i)))
            m_widget->setProperty(ValueNames[i], QVariant());
    }
    for (int i = 0; i < int(m_surfaces.size()); ++i) {
        if (m_surfacesMirrored.test(size_t(i)))
            m_widget->setProperty(surfaceName(i).constData(), QVariant());
    }
}

} // namespace hyt
