#include "utils/bounded_html.h"

#include "utils/interface_text.h"
#include "utils/markup/markup.h"

#include <algorithm>
#include <array>
#include <vector>

namespace BoundedHtml {

namespace {

constexpr qsizetype kReadFactor = 64;
// How far back a cut text looks for the end of a word.
constexpr qsizetype kWordSearch = 80;

enum class TagKind { Opening, Closing, Standalone };

bool isNameCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Elements that have no content and so open nothing, whether or not "/>" ends them.
bool isVoidElement(QStringView name) {
    static constexpr std::array<QStringView, 14> voids = {
        u"br",   u"img",  u"hr",  u"meta",  u"input",  u"link",  u"col",
        u"area", u"base", u"wbr", u"param", u"source", u"track", u"embed",
    };
    for (QStringView v : voids)
        if (name.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// What the tag does, and for an opening tag the element's name.
TagKind kindOf(QStringView tag, QStringView &name) {
    // tag runs from "<" to ">".
    QStringView inner = tag.mid(1, tag.size() - 2);
    if (inner.isEmpty() || inner.front() == u'!' || inner.front() == u'?')
        return TagKind::Standalone;
    if (inner.front() == u'/')
        return TagKind::Closing;
    if (inner.back() == u'/')
        return TagKind::Standalone;
    qsizetype end = 0;
    while (end < inner.size() && isNameCharacter(inner[end]))
        ++end;
    if (end == 0)
        return TagKind::Standalone; // not an element Qt opens ("< b>", "<->")
    name = inner.first(end);
    return isVoidElement(name) ? TagKind::Standalone : TagKind::Opening;
}

} // namespace

Bounded bound(QStringView html, qsizetype maxLength) {
    Bounded result;
    result.html.reserve(std::min(html.size(), maxLength + 64));
    // The elements open at this point of the result, innermost last.
    std::vector<QStringView> open;
    open.reserve(ContentLimits::kMaxDepth);
    // Opening tags left out for being too deep, whose closing tags are left out too.
    qsizetype dropped = 0;
    Markup::Scanner scanner(html);
    for (Markup::Piece piece; scanner.next(piece);) {
        QStringView kept = piece.text;
        QStringView name;
        if (piece.kind == Markup::Piece::Tag) {
            switch (kindOf(piece.text, name)) {
            case TagKind::Opening:
                if (open.size() >= size_t(ContentLimits::kMaxDepth)) {
                    ++dropped;
                    kept = {};
                    name = {};
                }
                break;
            case TagKind::Closing:
                if (dropped > 0) {
                    --dropped;
                    kept = {};
                } else if (!open.empty()) {
                    open.pop_back();
                }
                break;
            case TagKind::Standalone:
                break;
            }
        }
        const qsizetype room = maxLength - result.html.size();
        if (kept.size() > room) {
            result.shortened = true;
            if (piece.kind == Markup::Piece::Text) {
                qsizetype cut = room;
                // At the end of a word when one ends shortly before.
                const qsizetype space = kept.first(cut).lastIndexOf(u' ');
                if (space >= 0 && cut - space < kWordSearch)
                    cut = space;
                if (cut > 0 && kept[cut - 1].isHighSurrogate())
                    --cut;
                result.html += kept.first(cut);
            }
            break;
        }
        result.html += kept;
        if (!name.isEmpty())
            open.push_back(name);
        // Markup left out costs reading too: past this much of the source the text ends.
        const qsizetype read = piece.text.data() + piece.text.size() - html.data();
        if (read > kReadFactor * maxLength && read < html.size()) {
            result.shortened = true;
            break;
        }
    }
    // A shortened text closes what it left open, so that what follows it stands on its own.
    if (result.shortened) {
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            result.html += QLatin1String("</");
            result.html += *it;
            result.html += u'>';
        }
    }
    return result;
}

QString noticeHtml() {
    // A division rather than a paragraph: the baab prefaces lose their paragraph tags.
    return QStringLiteral("<div><i>") + t(kShortenedNotice.toString()).toHtmlEscaped() +
           QStringLiteral("</i></div>");
}

QString shown(QStringView html, const std::function<QString(const QString &)> &convert) {
    const Bounded bounded = bound(html);
    QString result = convert(bounded.html);
    if (bounded.shortened)
        result += noticeHtml();
    return result;
}

QString shown(QStringView html, qsizetype maxLength) {
    Bounded bounded = bound(html, maxLength);
    if (bounded.shortened)
        bounded.html += noticeHtml();
    return bounded.html;
}

} // namespace BoundedHtml
