#pragma once
// The outstanding report's filter: the ids chosen in the filter dialog's four lists, and the
// test of one financing against them. Every non-empty list must hold the row's key; an
// empty list sets no condition. Ids are compared as the database compares fixed-width
// texts: trailing blanks do not count. Any number of ids works: no id goes into SQL.
#include <QSet>
#include <QString>
#include <QStringList>

namespace rpt_sisapby {

// How many leading characters of a check-list item are its id.
inline constexpr int kDistrictIdWidth = 4;
inline constexpr int kVillageIdWidth = 6;
inline constexpr int kGroupIdWidth = 8;
inline constexpr int kProductIdWidth = 3;

// The ids of the checked items: the first `width` characters of each item's text, in order.
QStringList idsOf(const QStringList& checkedItems, int width);

// An item of a check list: the id padded to its field's width (as the fixed-width column
// reads), " - " and the trimmed name, so that the first characters are always the id.
QString itemText(const QString& id, int width, const QString& name);

// A set of ids compared without trailing blanks. An empty set holds nothing.
class IdSet {
  public:
    IdSet() = default;
    explicit IdSet(const QStringList& ids);
    bool isEmpty() const { return ids_.isEmpty(); }
    bool contains(const QString& id) const;

  private:
    QSet<QString> ids_;
};

struct OutstandingFilter {
    QStringList products, villages, districts, groups;

    bool isEmpty() const;
};

// The keys of one financing: its product, its member's group, and that group's village
// and district (empty when the group is unknown).
struct FinancingKeys {
    QString kdprod, idmajelis, iddesa, idkecamatan;
};

class FilterMatcher {
  public:
    explicit FilterMatcher(const OutstandingFilter& filter);
    bool accepts(const FinancingKeys& keys) const;

  private:
    IdSet products_, villages_, districts_, groups_;
};

} // namespace rpt_sisapby
