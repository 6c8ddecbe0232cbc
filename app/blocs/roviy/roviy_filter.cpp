/*
 * Folds the query once per call and each name as it is compared, then keeps narrators by a plain
 * substring test.
 */
#include "blocs/roviy/roviy_filter.h"

#include "blocs/search/search_fold.h"

namespace RoviyFilter {

namespace {
// needle must already be folded. It is tested for emptiness before the name, so an empty query
// also keeps narrators without one.
bool holds(const Roviy &roviy, const QString &needle) {
    if (needle.isEmpty())
        return true;
    return roviy.name && SearchFold::globalNeedle(*roviy.name).contains(needle);
}
} // namespace

bool matches(const Roviy &roviy, const QString &query) {
    return holds(roviy, SearchFold::globalNeedle(query.trimmed()));
}

QList<Roviy> filtered(const QList<Roviy> &roviys, const QString &query) {
    const QString needle = SearchFold::globalNeedle(query.trimmed());
    QList<Roviy> kept;
    for (const Roviy &roviy : roviys)
        if (holds(roviy, needle))
            kept.append(roviy);
    return kept;
}

} // namespace RoviyFilter
