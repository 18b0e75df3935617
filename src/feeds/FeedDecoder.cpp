#include "feeds/FeedDecoder.h"

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <utility>
#include <cstring>
#include <memory>
#include <optional>

namespace hyt {
namespace {

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

Converter openConverter(const char *name)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(name, &err);
    if (U_FAILURE(err)) {
        ucnv_close(cnv);
        cnv = nullptr;
    }
    return Converter(cnv, ucnv_close);
}

struct Substitution {
    bool euroFor0x80 = false;
    bool happened = false;
};

// ICU's own substitute callback writes U+001A for single bad bytes in some
// converters (Shift_JIS, EUC-KR); we always want U+FFFD.
void substitute(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits,
                int32_t length, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    auto *state = static_cast<Substitution *>(const_cast<void *>(context));
    UChar replacement = 0xFFFD;
    // GBK writes € as the lone byte 0x80, which GB18030 leaves unassigned.
    if (state->euroFor0x80 && length == 1 && static_cast<unsigned char>(codeUnits[0]) == 0x80)
        replacement = 0x20AC;
    else
        state->happened = true;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// Decodes with ICU; `clean` tells whether every byte fitted the encoding.
QString convert(const char *name, QByteArrayView bytes, bool *clean = nullptr)
{
    if (clean)
        *clean = true;
    if (bytes.isEmpty())
        return {};
    Converter cnv = openConverter(name);
    if (!cnv) {
        if (clean)
            *clean = false;
        return QString::fromUtf8(bytes);
    }
    Substitution state;
    state.euroFor0x80 = std::strcmp(name, "GB18030") == 0;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv.get(), substitute, &state, nullptr, nullptr, &err);

    QString text(bytes.size() + 16, Qt::Uninitialized);
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    qsizetype written = 0;
    for (;;) {
        UChar *const begin = reinterpret_cast<UChar *>(text.data());
        UChar *target = begin + written;
        err = U_ZERO_ERROR;
        ucnv_toUnicode(cnv.get(), &target, begin + text.size(), &source, sourceEnd, nullptr, true,
                       &err);
        written = target - begin;
        if (err != U_BUFFER_OVERFLOW_ERROR)
            break;
        text.resize(text.size() * 2);
    }
    text.truncate(written);
    if (clean)
        *clean = U_SUCCESS(err) && !state.happened;
    return text;
}

bool sameConverter(const char *name, const char *internalName)
{
    const Converter cnv = openConverter(name);
    UErrorCode err = U_ZERO_ERROR;
    return cnv && std::strcmp(ucnv_getName(cnv.get(), &err), internalName) == 0;
}

// Labels read as GB18030, and the ICU converters they (or their aliases) reach.
constexpr const char *gbLabels[] = {"GB2312", "GBK", "CP936", "x-gbk", "EUC-CN",
                                    "GB_2312-80", "GB18030", "ibm-1386"};

bool isGbLabel(const char *label)
{
    for (const char *gb : gbLabels) {
        if (ucnv_compareNames(label, gb) == 0)
            return true;
    }
    return false;
}

bool isGbConverter(const char *internalName)
{
    static const QList<QByteArray> converters = [] {
        QList<QByteArray> names;
        for (const char *gb : gbLabels) {
            if (const Converter cnv = openConverter(gb)) {
                UErrorCode err = U_ZERO_ERROR;
                names.append(ucnv_getName(cnv.get(), &err));
            }
        }
        return names;
    }();
    return converters.contains(internalName);
}

// Labels come from the network: allow only what encoding names are made of, so
// no ICU converter options or package paths get through.
bool plausibleLabel(QByteArrayView label)
{
    if (label.isEmpty() || label.size() > 64)
        return false;
    for (const char c : label) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.' || c == ':' || c == '+' || c == '(' || c == ')';
        if (!ok)
            return false;
    }
    return true;
}

// A readable name that reopens the same converter, or empty if ICU does not know the label.
QByteArray canonicalName(QByteArrayView rawLabel)
{
    QByteArrayView label = rawLabel.trimmed();
    if (label.size() >= 2 && (label.front() == '"' || label.front() == '\'')
        && label.back() == label.front())
        label = label.sliced(1, label.size() - 2).trimmed();
    if (!plausibleLabel(label))
        return {};
    const QByteArray name = label.toByteArray();
    if (isGbLabel(name.constData()))
        return QByteArrayLiteral("GB18030");
    const Converter cnv = openConverter(name.constData());
    if (!cnv)
        return {};
    UErrorCode err = U_ZERO_ERROR;
    const char *internalName = ucnv_getName(cnv.get(), &err);
    if (U_FAILURE(err))
        return {};
    if (isGbConverter(internalName))
        return QByteArrayLiteral("GB18030");
    for (const char *standard : {"MIME", "IANA"}) {
        err = U_ZERO_ERROR;
        const char *readable = ucnv_getStandardName(internalName, standard, &err);
        if (readable && sameConverter(readable, internalName))
            return readable;
    }
    return internalName;
}

bool isAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > 0 && u < 0x80;
}

// A label that does not read the document's ASCII start as ASCII is wrong,
// e.g. UTF-16 declared on 8-bit bytes.
bool readsAsciiStart(const QByteArray &name, QByteArrayView bytes)
{
    qsizetype n = 0;
    // Up to the first '>' only: past the first tag ASCII-compatible encodings such
    // as UTF-7 may legitimately diverge.
    while (n < bytes.size() && n < 128 && isAscii(bytes[n])) {
        if (bytes[n++] == '>')
            break;
    }
    const QByteArrayView head = bytes.first(n);
    return n == 0 || convert(name.constData(), head) == QString::fromLatin1(head);
}

QByteArray declaredEncoding(QByteArrayView bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral("^[ \\t\\r\\n]*<\\?xml[ \\t\\r\\n](?:[^>]*?[ \\t\\r\\n])?encoding"
                       "[ \\t\\r\\n]*=[ \\t\\r\\n]*(?:\"([^\"]*)\"|'([^']*)')"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.first(qMin<qsizetype>(bytes.size(), 1024)));
    const QRegularExpressionMatch match = declaration.match(head);
    if (!match.hasMatch())
        return {};
    const QString value = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
    return value.toLatin1();
}

// The canonical name of a label that can have written the document's start.
QByteArray usableName(QByteArrayView label, QByteArrayView bytes)
{
    const QByteArray name = canonicalName(label);
    return !name.isEmpty() && readsAsciiStart(name, bytes) ? name : QByteArray();
}

// Bytes that plainly are not in the named encoding other than UTF-8: valid
// UTF-8 with multi-byte sequences, which real text in another encoding almost
// never is.
bool contradicts(QByteArrayView bytes)
{
    return bytes.isValidUtf8()
        && std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The text of bytes that are UTF-8, decoding being the check; nothing when
// they are not. With `strict`, one bad byte says they are not; else only bad
// sequences outnumbering the good multi-byte ones do (text in another encoding
// read as UTF-8), while a few (a title cut in the middle of a character) become U+FFFD.
std::optional<QString> decodedUtf8(QByteArrayView bytes, bool strict)
{
    // A lie is told at its first bad byte.
    if (strict && !bytes.isValidUtf8())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    const qsizetype bad = text.count(QChar::ReplacementCharacter);
    const qsizetype good = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; }) - bad;
    if (bad > good)
        return std::nullopt;
    // Substituted as every other decoding is.
    return convert("UTF-8", bytes);
}

struct Choice {
    QByteArray name;
    qsizetype bomLength = 0;
    // The text already, when telling the encoding meant decoding it.
    std::optional<QString> text;
};

bool isJsonStart(char c)
{
    return c == '{' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// JSON is in UTF-8, -16 or -32, whatever a server's charset says (RFC 8259);
// without a byte-order mark the zero bytes around its first character, ASCII,
// tell which.
std::optional<Choice> jsonEvidence(QByteArrayView bytes)
{
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && isJsonStart(bytes[3]))
        return Choice{QByteArrayLiteral("UTF-32BE"), 0, std::nullopt};
    if (bytes.size() >= 4 && isJsonStart(bytes[0]) && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
        return Choice{QByteArrayLiteral("UTF-32LE"), 0, std::nullopt};
    if (bytes.size() >= 2 && bytes[0] == 0 && isJsonStart(bytes[1]))
        return Choice{QByteArrayLiteral("UTF-16BE"), 0, std::nullopt};
    if (bytes.size() >= 2 && isJsonStart(bytes[0]) && bytes[1] == 0)
        return Choice{QByteArrayLiteral("UTF-16LE"), 0, std::nullopt};
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '{' || !isJsonStart(c); });
    if (first != bytes.end() && *first == '{')
        return Choice{QByteArrayLiteral("UTF-8"), 0, std::nullopt};
    return std::nullopt;
}

std::optional<Choice> fromEvidence(QByteArrayView bytes, QByteArrayView httpCharset)
{
    // Before UTF-16's, which they begin with.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return Choice{QByteArrayLiteral("UTF-32LE"), 4, std::nullopt};
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return Choice{QByteArrayLiteral("UTF-32BE"), 4, std::nullopt};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Choice{QByteArrayLiteral("UTF-8"), 3, std::nullopt};
    if (bytes.startsWith("\xFF\xFE"))
        return Choice{QByteArrayLiteral("UTF-16LE"), 2, std::nullopt};
    if (bytes.startsWith("\xFE\xFF"))
        return Choice{QByteArrayLiteral("UTF-16BE"), 2, std::nullopt};
    if (bytes.size() >= 4) {
        // An ASCII character in four bytes: UTF-32 without a byte-order mark.
        if (isAscii(bytes[0]) && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
            return Choice{QByteArrayLiteral("UTF-32LE"), 0, std::nullopt};
        if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && isAscii(bytes[3]))
            return Choice{QByteArrayLiteral("UTF-32BE"), 0, std::nullopt};
        // Markup in UTF-16 without a byte-order mark, e.g. "<?" or "<r".
        if (bytes[0] == '<' && bytes[1] == 0 && isAscii(bytes[2]) && bytes[3] == 0)
            return Choice{QByteArrayLiteral("UTF-16LE"), 0, std::nullopt};
        if (bytes[0] == 0 && bytes[1] == '<' && bytes[2] == 0 && isAscii(bytes[3]))
            return Choice{QByteArrayLiteral("UTF-16BE"), 0, std::nullopt};
    }
    if (std::optional<Choice> json = jsonEvidence(bytes))
        return json;
    // Servers send their default charset, and generators their template's
    // declaration, whatever the document holds.
    // A declared UTF-8 bears a few bad bytes; a server's default charset, which
    // so often names nothing of the document, none.
    const QByteArray declared = declaredEncoding(bytes);
    const std::pair<QByteArrayView, bool> labels[] = {{declared, false}, {httpCharset, true}};
    for (const auto &[label, strict] : labels) {
        const QByteArray name = usableName(label, bytes);
        if (name.isEmpty())
            continue;
        if (name == "UTF-8") {
            if (std::optional<QString> text = decodedUtf8(bytes, strict))
                return Choice{name, 0, std::move(text)};
        } else if (!contradicts(bytes)) {
            return Choice{name, 0, std::nullopt};
        }
    }
    return std::nullopt;
}

} // namespace

QString FeedDecoder::decode(const QByteArray &bytes, const QByteArray &httpCharset)
{
    if (auto choice = fromEvidence(bytes, httpCharset)) {
        if (choice->text)
            return std::move(*choice->text);
        return convert(choice->name.constData(), QByteArrayView(bytes).sliced(choice->bomLength));
    }
    bool clean = false;
    QString text = convert("UTF-8", bytes, &clean);
    return clean ? text : convert("GB18030", bytes);
}

QByteArray FeedDecoder::detectEncoding(const QByteArray &bytes, const QByteArray &httpCharset)
{
    if (const auto choice = fromEvidence(bytes, httpCharset))
        return choice->name;
    bool clean = false;
    convert("UTF-8", bytes, &clean);
    return clean ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("GB18030");
}

} // namespace hyt
