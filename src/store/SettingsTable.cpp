/*
 * Reads and writes named flags by moving the caller's view to the flag's row and working on that
 * row. Call open() first: the other methods search whatever the view points at.
 */
#include "store/SettingsTable.h"

#include "store/DatabaseView.h"
#include "store/StoreFlag.h"

namespace hyt {

namespace {

const QString kName = QStringLiteral("csm");
const QString kFlag = QStringLiteral("cs");

} // namespace

bool SettingsTable::open()
{
    if (m_view.recordSource() != table())
        m_view.setRecordSource(table());
    return m_view.refresh();
}

bool SettingsTable::find(const QString &name)
{
    return m_view.findFirst(kName, name) && !m_view.noMatch();
}

std::optional<bool> SettingsTable::flag(const QString &name)
{
    // An empty optional keeps a missing row apart from a flag that is off.
    if (!find(name))
        return std::nullopt;
    return StoreFlag::isOn(m_view.value(kFlag));
}

bool SettingsTable::setFlag(const QString &name, bool on)
{
    if (!find(name) || !m_view.edit())
        return false;
    m_view.setValue(kFlag, on ? 1 : 0);
    if (m_view.update())
        return true;
    // Ends the edit begun above, so that a failed save does not leave it pending.
    m_view.cancelUpdate();
    return false;
}

} // namespace hyt
