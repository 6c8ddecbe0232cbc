#include "utils/markup/markup.h"

namespace Markup {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

qsizetype referenceLength(QStringView text, qsizetype at) {
    const qsizetype size = text.size();
    if (at >= size || text[at] != u'&')
        return 0;
    qsizetype i = at + 1;
    if (i < size && text[i] == u'#') {
        ++i;
        const bool hex = i < size && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype first = i;
        while (i < size && i - first < 8 && (hex ? isHexDigit(text[i]) : isAsciiDigit(text[i])))
            ++i;
        if (i == first)
            return 0;
    } else {
        const qsizetype first = i;
        if (i >= size || !isAsciiLetter(text[i]))
            return 0;
        while (i < size && i - first < 32 && (isAsciiLetter(text[i]) || isAsciiDigit(text[i])))
            ++i;
    }
    return (i < size && text[i] == u';') ? i + 1 - at : 0;
}

bool Scanner::next(Piece &piece) {
    if (_pendingAt >= 0) {
        piece = {_pendingKind, _html.mid(_pendingAt, _pendingLength)};
        _at = _pendingAt + _pendingLength;
        _pendingAt = -1;
        return true;
    }
    const qsizetype size = _html.size();
    if (_at >= size)
        return false;
    const qsizetype start = _at;
    qsizetype i = _at;
    while (i < size) {
        const QChar c = _html[i];
        qsizetype length = 0;
        Piece::Kind kind = Piece::Tag;
        if (c == u'<' && _closeAhead) {
            const qsizetype close = _html.indexOf(u'>', i + 1);
            if (close >= 0)
                length = close + 1 - i;
            else
                _closeAhead = false;
        } else if (c == u'&') {
            length = referenceLength(_html, i);
            kind = Piece::Reference;
        }
        if (length == 0) {
            ++i;
            continue;
        }
        if (i == start) {
            piece = {kind, _html.mid(i, length)};
            _at = i + length;
            return true;
        }
        _pendingAt = i;
        _pendingLength = length;
        _pendingKind = kind;
        piece = {Piece::Text, _html.mid(start, i - start)};
        _at = i;
        return true;
    }
    piece = {Piece::Text, _html.mid(start, size - start)};
    _at = size;
    return true;
}

} // namespace Markup
