#pragma once

#include <QStringView>

// The one reading of markup shared by everything that changes the text of HTML without touching
// its markup (the script conversion, the search marks, the digits of the Arabic texts, the bounds
// of what reaches the layout).
//
// A tag is a "<" up to the next ">"; a "<" with no ">" after it is ordinary text. A character
// reference is "&name;" (a letter, then at most 31 more letters or digits), "&#digits;" or
// "&#xhex;" (1 to 8 digits); an "&" that starts none is ordinary text.
namespace Markup {

// The length of the character reference that starts at text[at], or 0 when none starts there.
qsizetype referenceLength(QStringView text, qsizetype at);

struct Piece {
    enum Kind { Text, Tag, Reference };
    Kind kind = Text;
    QStringView text;
};

// Walks html from its start in pieces: runs of text, tags and character references, in order and
// without gaps; a run of text is never empty. Linear in the length of html.
class Scanner {
public:
    explicit Scanner(QStringView html) : _html(html) {}
    // The next piece, or false at the end.
    bool next(Piece &piece);

private:
    QStringView _html;
    qsizetype _at = 0;
    // Once a "<" has no ">" after it, no later one has either.
    bool _closeAhead = true;
    // Where the tag or reference that ended the last run of text starts and how long it is.
    qsizetype _pendingAt = -1;
    qsizetype _pendingLength = 0;
    Piece::Kind _pendingKind = Piece::Tag;
};

} // namespace Markup
