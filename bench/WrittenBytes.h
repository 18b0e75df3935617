#pragma once

#include <QFile>
#include <QtGlobal>

namespace hyt::bench {

// The bytes this process has sent towards storage so far: write_bytes of
// /proc/self/io, counted by the kernel as the page cache's pages get dirty
// (a page dirtied again before it reaches the disk counts once). Zero where
// there is no such file.
inline qint64 writtenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    // Its size shows as 0: read to the end, not by its size.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    }
    return 0;
}

} // namespace hyt::bench
