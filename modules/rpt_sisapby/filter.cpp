/*
 * Implements the filter. Ids are cut from check-list items by width, then stored and looked up
 * without trailing spaces. One IdSet per list decides whether each financing passes.
 */
#include "filter.h"

namespace rpt_sisapby {

namespace {

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    // Strips spaces only: "12  " becomes "12", while a trailing tab stays.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A list sets a condition only when it holds ids; a null key never passes one.
bool passes(const IdSet& set, const QString& key) {
    return set.isEmpty() || set.contains(key);
}

} // namespace

QStringList idsOf(const QStringList& checkedItems, int width) {
    QStringList ids;
    ids.reserve(checkedItems.size());
    for (const QString& item : checkedItems)
        ids << item.left(width);
    return ids;
}

QString itemText(const QString& id, int width, const QString& name) {
    // Example: id "12" at width 4 gives "12   - name"; idsOf() cuts back "12  ", which the set
    // trims to "12".
    return id.leftJustified(width) + " - " + name.trimmed();
}

IdSet::IdSet(const QStringList& ids) {
    ids_.reserve(ids.size());
    for (const QString& id : ids)
        ids_.insert(withoutTrailingBlanks(id));
}

bool IdSet::contains(const QString& id) const {
    // A null id fails before any lookup.
    return !id.isNull() && ids_.contains(withoutTrailingBlanks(id));
}

bool OutstandingFilter::isEmpty() const {
    return products.isEmpty() && villages.isEmpty() && districts.isEmpty() && groups.isEmpty();
}

FilterMatcher::FilterMatcher(const OutstandingFilter& filter)
    : products_(filter.products), villages_(filter.villages), districts_(filter.districts),
      groups_(filter.groups) {}

bool FilterMatcher::accepts(const FinancingKeys& keys) const {
    // All four lists must pass; an empty list passes any key, null included.
    return passes(products_, keys.kdprod) && passes(villages_, keys.iddesa) &&
           passes(districts_, keys.idkecamatan) && passes(groups_, keys.idmajelis);
}

} // namespace rpt_sisapby
