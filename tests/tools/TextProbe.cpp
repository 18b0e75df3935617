// Prints what this build makes of text: each document's chosen encoding and
// decoded text under several HTTP charsets, the case folding of every code
// point, and the folding comparison over a fixed set of texts. Two builds
// (Linux, and Windows under Wine) are compared by the lines they print.
//   hyt_textprobe DOCUMENT...
#include "feeds/FeedDecoder.h"
#include "store/CaseFolding.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

void printDocuments(const QStringList &paths)
{
    const QList<QByteArray> charsets{{}, "utf-8", "gbk", "gb2312", "big5", "iso-8859-1", "x-unknown"};
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s\tunreadable\n", qPrintable(QFileInfo(path).fileName()));
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const QByteArray &charset : charsets) {
            const QByteArray text = hyt::FeedDecoder::decode(bytes, charset).toUtf8();
            std::printf("%s\t%s\t%s\t%s\n", qPrintable(QFileInfo(path).fileName()),
                        charset.isEmpty() ? "-" : charset.constData(),
                        hyt::FeedDecoder::detectEncoding(bytes, charset).constData(),
                        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().constData());
        }
    }
}

void printFolding()
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        char32_t out[3] = {};
        const int count = hyt::CaseFolding::fold(c, out);
        digest.addData(QByteArrayView(reinterpret_cast<const char *>(&count), sizeof count));
        digest.addData(QByteArrayView(reinterpret_cast<const char *>(out), sizeof out));
    }
    std::printf("fold\tall code points\t%s\n", digest.result().toHex().constData());
}

// Texts drawn from a fixed generator: the same on every build.
std::string textNumber(unsigned &state)
{
    static const char *const pieces[] = {"a", "A", "z", "ß", "ẞ", "ſ", "K", "K", "ﬁ", "ΐ", "ς", "Σ", "σ", "İ", "i",
                                         "Ω", "ω", "\u0301", "新闻", "鸿", "ＣＨＩＮＡ", "ｃｈｉｎａ", "😀", "\xC3", "\xE6\x96", " "};
    std::string text;
    state = state * 1103515245u + 12345u;
    const unsigned length = (state >> 16) % 6;
    for (unsigned i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += pieces[(state >> 16) % std::size(pieces)];
    }
    return text;
}

void printComparisons()
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    unsigned state = 2026;
    for (int i = 0; i < 200000; ++i) {
        const std::string a = textNumber(state), b = textNumber(state);
        const int sign = hyt::CaseFolding::compare(a.data(), a.size(), b.data(), b.size());
        const char result = sign < 0 ? '<' : sign > 0 ? '>' : '=';
        digest.addData(QByteArrayView(&result, 1));
    }
    std::printf("compare\t200000 texts\t%s\n", digest.result().toHex().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths << QString::fromLocal8Bit(argv[i]);
    printDocuments(paths);
    printFolding();
    printComparisons();
    return 0;
}
