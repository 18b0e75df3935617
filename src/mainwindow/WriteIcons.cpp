// Build tool: writeicons FOLDER SIZE...
// Writes the program's icon as FOLDER/<size>x<size>/apps/hongyuetai.png for
// each size, the hicolor theme's layout, drawn by the program's own code.
#include "mainwindow/ProgramIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    // No display is needed to draw into pixmaps.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: writeicons FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QIcon icon = hyt::ProgramIcons::programIcon();
    for (const QString &text : arguments.mid(2)) {
        const int size = text.toInt();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QPixmap pixmap = icon.pixmap(QSize(size, size));
        if (size <= 0 || !QDir().mkpath(folder) || pixmap.size() != QSize(size, size)
            || !pixmap.save(folder + QStringLiteral("/hongyuetai.png"), "PNG")) {
            std::fprintf(stderr, "writeicons: cannot write the %s pixel icon\n", qPrintable(text));
            return 1;
        }
    }
    return 0;
}
