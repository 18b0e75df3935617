#pragma once

#include "feeds/FeedLink.h"

#include <QDialog>
#include <QList>

#include <optional>

class QTreeWidget;

namespace hyt {

// "选择RSS源": a web page named several feeds; the user picks the one to add.
// Skinned like the program's other windows; the first feed is selected.
class FeedChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit FeedChoiceDialog(const QList<FeedLink> &feeds, QWidget *parent = nullptr);

    // The selected feed's index, or none when nothing is selected.
    std::optional<qsizetype> selected() const;

    // Shows the dialog modally; the index of the feed chosen, or none when
    // the user cancelled (or the parent went while it was open).
    static std::optional<qsizetype> choose(QWidget *parent, const QList<FeedLink> &feeds);

private:
    QTreeWidget *m_list = nullptr;
};

} // namespace hyt
