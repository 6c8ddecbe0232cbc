#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

// The deepest nesting of elements in html, read on its own terms (not the program's): every
// "<name ...>" opens, except void elements and "<.../>", every "</...>" closes.
inline int markupDepth(const QString &html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*?(/?)>"));
    static const QStringList voids{"br",   "img",  "hr",  "meta",  "input",  "link",  "col",
                                   "area", "base", "wbr", "param", "source", "track", "embed"};
    int depth = 0;
    int deepest = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            depth = std::max(0, depth - 1);
        else if (m.captured(3).isEmpty() && !voids.contains(m.captured(2).toLower()))
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}
