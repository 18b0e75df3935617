// Build tool, drawing the program's icon with the program's own code:
//   writeicons FOLDER SIZE...     FOLDER/<size>x<size>/apps/hongyuetai.png for
//                                 each size, the hicolor theme's layout;
//   writeicons --ico FILE SIZE... one Windows icon file holding every size.
#include "mainwindow/ProgramIcons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QtEndian>

#include <cstdio>

namespace {

// Renders the icon as a square PNG; an empty result means failure.
QByteArray pngOf(const QIcon &icon, int size)
{
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Text that is no number arrives as 0 and fails here. The pixmap's size is checked because an
    // icon may return a smaller one than asked for.
    if (size <= 0 || size > 256 || pixmap.size() != QSize(size, size) || !pixmap.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Callers name T explicitly, since it alone fixes how many bytes the field takes.
template <typename T>
void append(QByteArray &to, T value)
{
    const T little = qToLittleEndian(value);
    to.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// An icon directory whose images are PNG, as Windows reads them since Vista.
bool writeIco(const QIcon &icon, const QString &file, const QStringList &sizes)
{
    // All images are rendered before the file is opened: the directory needs their lengths, and a
    // bad size then leaves an existing file untouched.
    QList<QByteArray> images;
    for (const QString &text : sizes) {
        images.append(pngOf(icon, text.toInt()));
        if (images.last().isEmpty())
            return false;
    }
    QByteArray out;
    // The 6-byte header: reserved, type 1 for icon, number of images.
    append<quint16>(out, 0);
    append<quint16>(out, 1);
    append<quint16>(out, quint16(images.size()));
    // Image data starts after the header and one 16-byte entry per image. With two images of 1000
    // and 3000 bytes the offsets are 38 and 1038.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const int size = sizes.at(i).toInt();
        // Width and height have one byte each, in which the format writes 256 as 0.
        append<quint8>(out, quint8(size == 256 ? 0 : size));
        append<quint8>(out, quint8(size == 256 ? 0 : size));
        append<quint8>(out, 0);
        append<quint8>(out, 0);
        append<quint16>(out, 1);
        append<quint16>(out, 32);
        append<quint32>(out, quint32(images.at(i).size()));
        append<quint32>(out, offset);
        offset += images.at(i).size();
    }
    // Must keep the order of the directory entries, whose offsets were summed in it.
    for (const QByteArray &image : images)
        out += image;
    QFile target(file);
    return target.open(QIODevice::WriteOnly) && target.write(out) == out.size();
}

// Stops at the first size that fails; those written before it stay on disk.
bool writeThemePngs(const QIcon &icon, const QString &root, const QStringList &sizes)
{
    for (const QString &text : sizes) {
        // Both arguments are filled in one pass, so a "%2" inside `root` is left alone.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root, text);
        const QByteArray png = pngOf(icon, text.toInt());
        QFile file(folder + QStringLiteral("/hongyuetai.png"));
        // The order matters: a size that cannot be rendered creates no folder.
        if (png.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            std::fprintf(stderr, "writeicons: cannot write the %s pixel icon\n", qPrintable(text));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // No display is needed to draw into pixmaps.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool ico = !arguments.isEmpty() && arguments.first() == QLatin1String("--ico");
    if (ico)
        arguments.removeFirst();
    // A target and at least one size are required; wrong usage exits with 2, a failed write with
    // 1.
    if (arguments.size() < 2) {
        std::fputs("usage: writeicons [--ico] TARGET SIZE...\n", stderr);
        return 2;
    }
    const QIcon icon = hyt::ProgramIcons::programIcon();
    if (ico) {
        if (writeIco(icon, arguments.first(), arguments.mid(1)))
            return 0;
        std::fprintf(stderr, "writeicons: cannot write %s\n", qPrintable(arguments.first()));
        return 1;
    }
    return writeThemePngs(icon, arguments.first(), arguments.mid(1)) ? 0 : 1;
}
