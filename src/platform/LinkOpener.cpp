#include "platform/LinkOpener.h"

#include "platform/Shell.h"

#include <QStringList>

namespace hyt {

namespace {

// What a message says, and to whom: a mail program given anything else may
// attach a file of the user's (attach=, attachment=) or do what its own
// parameters do.
QUrl messageFieldsOnly(QUrl url)
{
    static const QStringList kept = {QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                     QStringLiteral("bcc")};
    QStringList fields;
    for (const QString &field : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        const QString name = QUrl::fromPercentEncoding(field.section(u'=', 0, 0).toUtf8());
        if (kept.contains(name, Qt::CaseInsensitive))
            fields.append(field);
    }
    url.setQuery(fields.isEmpty() ? QString() : fields.join(u'&'));
    return url;
}

} // namespace

QUrl LinkOpener::webOrMailUrl(const QString &link)
{
    const QUrl url(link.trimmed());
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : messageFieldsOnly(url);
    return {};
}

bool LinkOpener::OpenLink(const QString &link)
{
    const QUrl url = webOrMailUrl(link);
    return url.isValid() && m_shell.openUrl(url);
}

} // namespace hyt
