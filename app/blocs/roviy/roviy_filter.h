#pragma once

#include "data/models/roviy.h"

#include <QList>
#include <QString>

// The narrators page's search: a narrator is kept when its name holds the query, both compared
// as the global search compares (lower case, converted from Latin to Cyrillic script, "э" as
// "е"), so that a query typed in either script finds a name written in either. The empty query
// keeps every narrator; a narrator without a name is kept only by it.
namespace RoviyFilter {

bool matches(const Roviy &roviy, const QString &query);
// The narrators that match, in their order.
QList<Roviy> filtered(const QList<Roviy> &roviys, const QString &query);

} // namespace RoviyFilter
