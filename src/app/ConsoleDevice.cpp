#include "app/ConsoleDevice.h"

#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace hyt {

ConsoleDevice::ConsoleDevice(std::FILE *stream)
    : m_stream(stream)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ConsoleDevice::writeData(const char *data, qint64 size)
{
    write(m_stream, m_utf8.decode(QByteArrayView(data, size)));
    return size;
}

void ConsoleDevice::write(std::FILE *stream, const QString &text)
{
    if (text.isEmpty())
        return;
    std::fflush(stream);
#ifdef Q_OS_WIN
    // Bytes on a console are read in its code page, which the user may have changed (chcp).
    // A windowed program's streams may have no descriptor at all.
    const int descriptor = _fileno(stream);
    const auto handle = descriptor >= 0 ? HANDLE(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
#endif
    const QByteArray bytes = QStringEncoder(QStringConverter::System).encode(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace hyt
