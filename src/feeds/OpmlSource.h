#pragma once

#include <QString>
#include <QStringView>

namespace hyt {

// One feed of an OPML subscription list: the outline's name, its feed address
// and whether the update passes fetch it.
struct OpmlSource {
    QString name;
    QString address;
    bool updating = true;

    // The reader's own attributes (the update flag) live in this namespace,
    // which other readers ignore.
    static constexpr QStringView kNamespace = u"urn:hongyuetai:opml";
    static constexpr QStringView kPrefix = u"hyt";
    static constexpr QStringView kUpdate = u"update";

    // An outline needs an address; blanks are none.
    bool hasAddress() const { return !address.trimmed().isEmpty(); }

    friend bool operator==(const OpmlSource &, const OpmlSource &) = default;
};

} // namespace hyt
