#pragma once

#include <QString>
#include <QTextDocument>

#include <memory>

// The laid-out texts of the global search's result cards.

// A card's Uzbek text from its HTML, marks included. Its colour is the one it is drawn with (the
// paint context's text colour), so no style sheet is read for every card.
std::unique_ptr<QTextDocument> uzbekCardDocument(const QString &html);

// A card's Uzbek text as shown, with every occurrence of highlight that Highlight::wrap finds
// drawn bold and orange: the same document as uzbekCardDocument of the wrapped HTML. A text that
// HTML reads exactly as written (no markup, character reference or whitespace that it folds) is
// laid out as plain text with the occurrences as formats, which spares parsing an element per
// occurrence (hundreds on a card for a one-letter query).
std::unique_ptr<QTextDocument> markedUzbekCardDocument(const QString &shown,
                                                       const QString &highlight);
