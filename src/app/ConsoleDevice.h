#pragma once

#include <QIODevice>
#include <QStringDecoder>

#include <cstdio>

namespace hyt {

// Text for the user's console. What is written to the device is UTF-8 (a
// QTextStream set to it); it reaches `stream` as the user can read it: a
// Windows console is given wide characters, whatever its code page; a pipe,
// a file or a terminal elsewhere gets the system's encoding (on Windows the
// ANSI code page, which a program reading the pipe expects). A character
// split between two writes arrives whole.
class ConsoleDevice final : public QIODevice {
public:
    explicit ConsoleDevice(std::FILE *stream);

    // The same for one text, without a device.
    static void write(std::FILE *stream, const QString &text);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::FILE *m_stream;
    QStringDecoder m_utf8{QStringConverter::Utf8};
};

} // namespace hyt
