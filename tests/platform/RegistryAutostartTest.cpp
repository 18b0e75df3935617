/*
 * Tests the autostart entry in the current user's real registry. What write() stores is read back
 * twice, through the class's own read() and through the plain Windows call, so a mistake shared by
 * write() and read() would still show. The value's name carries the process id, and the first case
 * makes sure that it is missing before it starts.
 */
#include "platform/RegistryAutostart.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

#include <windows.h>

namespace hyt {
namespace {

using Status = Autostart::Status;

const wchar_t *const runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run key's value as the registry holds it, read without Qt.
std::optional<QString> storedValue(const QString &name)
{
    wchar_t data[1024];
    // Counted in bytes, not characters: 2048 here. A longer value makes the call fail and is
    // reported as not there.
    DWORD size = sizeof(data);
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, reinterpret_cast<LPCWSTR>(name.utf16()), RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    // RegGetValueW ends a string with a null even if the stored data has none, so no length is
    // needed.
    return QString::fromWCharArray(data);
}

// A value called name does not count, as the registry keeps values and subkeys apart.
bool runSubkeyExists(const QString &name)
{
    HKEY key = nullptr;
    const std::wstring path = std::wstring(runKey) + L"\\" + name.toStdWString();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A name of this run alone: the user's own entries are never touched.
QString testName()
{
    return QStringLiteral("hongyuetai-test-%1").arg(QCoreApplication::applicationPid());
}

TEST(RegistryAutostartTest, WritesReadsAndDeletesTheRunValueAndTellsAMissingOneApart)
{
    RegistryAutostart autostart;
    const QString name = testName();
    ASSERT_EQ(autostart.read(name).status, Status::Missing);

    struct Case {
        QString program;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("C:/Program Files/鸿阅台/hongyuetai.exe"), QStringLiteral("\"C:/Program Files/鸿阅台/hongyuetai.exe\"")},
        {QStringLiteral("C:/hyt/hongyuetai.exe"), QStringLiteral("C:/hyt/hongyuetai.exe")},
    };
    // Nothing is removed between the cases, so the second write has to replace the first one's
    // value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        ASSERT_TRUE(autostart.write(name, c.program));
        EXPECT_EQ(storedValue(name), c.stored) << "a path with blanks is stored quoted, any other as it is";
        const Autostart::Reading reading = autostart.read(name);
        EXPECT_EQ(reading.status, Status::Present);
        // The quotes belong to the stored form alone: read() gives back the bare path for both
        // cases.
        EXPECT_EQ(reading.data, c.program);
    }

    ASSERT_TRUE(autostart.remove(name));
    EXPECT_FALSE(storedValue(name).has_value());
    EXPECT_EQ(autostart.read(name).status, Status::Missing);
    EXPECT_TRUE(autostart.remove(name)) << "removing an entry that is not there succeeds";
}

TEST(RegistryAutostartTest, ANameThatWouldReachAnotherKeyIsRefused)
{
    RegistryAutostart autostart;
    // The empty name is here because the registry takes it for the key's default value.
    for (const QString &name : {testName() + QStringLiteral("/x"), testName() + QStringLiteral("\\x"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(autostart.read(name).status, Status::Failed);
        EXPECT_FALSE(autostart.write(name, QStringLiteral("C:/hyt/hongyuetai.exe")));
        EXPECT_FALSE(autostart.remove(name));
        // testName() is the part before the separator, so this is the subkey a name taken as a
        // path would make.
        EXPECT_FALSE(runSubkeyExists(testName())) << "a key was made under Run";
    }
}

} // namespace
} // namespace hyt
