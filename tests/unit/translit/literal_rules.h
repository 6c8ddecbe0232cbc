#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A deliberately plain rendering of the conversion rules, kept as the reference that the fast
// conversions are compared with: toLatin walks the text with one branch per rule, toCyrilic
// applies every substitution as a replace-all pass over each stretch of text between tags and
// character references.
// Slow on purpose; used by the tests and by the benchmark only.
namespace LiteralRules {

QString toLatin(const QString &text);
QString toCyrilic(const QString &text);

// The converter's letter table and the four row tables, as written in the rules.
const QHash<QChar, QString> &latinMap();
const QStringList &latUp();
const QStringList &rusUp();
const QStringList &latLow();
const QStringList &rusLow();

} // namespace LiteralRules
