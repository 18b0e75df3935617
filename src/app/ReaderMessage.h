#pragma once

#include <QString>

namespace hyt {

// What another start of the program tells the running reader over its
// SingleInstance socket: a message is a list of texts, the first one of these.
namespace ReaderMessage {
// Show the main window, as the tray menu's first line does.
inline const QString kShowMainWindow = QStringLiteral("show");
// Open the sources window with the second text in its address box.
inline const QString kOfferSource = QStringLiteral("offer");
// The sources table changed beside the reader: list it again.
inline const QString kReloadSources = QStringLiteral("reload");
// End the reader as the tray's 退出 does (an installer needs its files).
inline const QString kQuit = QStringLiteral("quit");
} // namespace ReaderMessage

} // namespace hyt
