/*
 * Checks account-form text against regular expressions that must match it from the first to the
 * last character. validateInput sends the text down one of two paths and turns a mismatch into a
 * message, while isEmail stands apart and uses the wider pattern that emailPattern assembles. Each
 * pattern lives in a static local, so it is built and optimized on the first call and reused
 * afterwards.
 */
#include "utils/extensions/validators.h"

#include "utils/app_localization.h"

#include <QRegularExpression>

namespace {
// Patterns are anchored at both ends of the whole text (a "$" alone would also match before a
// final line break).
QRegularExpression anchored(const QString &pattern,
                            QRegularExpression::PatternOptions options = {}) {
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern), options);
    expression.optimize();
    return expression;
}

QString emailPattern() {
    const QString extended =
        QStringLiteral("\\x{00A0}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFEF}");
    // The bracket stays open here so that the non-ASCII ranges can be added before it is closed;
    // the classes below are built the same way.
    const QString atext = QStringLiteral("[a-z0-9!#$%&'*+\\-/=?^_`{|}~") + extended + ']';
    const QString dotAtom = atext + "+(?:\\." + atext + "+)*";
    const QString fws = QStringLiteral("(?:(?:[ \\t]*\\r\\n)?[ \\t]+)");
    // Leaves out the quote (22) and the backslash (5C), which can only pass escaped through
    // quotedPair; blanks and tabs are left to fws.
    const QString qtext =
        QStringLiteral("[\\x{01}-\\x{08}\\x{0B}\\x{0C}\\x{0E}-\\x{1F}\\x{7F}\\x{21}\\x{23}-\\x{5B}"
                       "\\x{5D}-\\x{7E}") +
        extended + ']';
    const QString quotedPair =
        QStringLiteral("\\\\[\\x{01}-\\x{09}\\x{0B}\\x{0C}\\x{0D}-\\x{7F}") + extended + ']';
    const QString quoted = "\"(?:" + fws + "?(?:" + qtext + "|" + quotedPair + "))*" + fws + "?\"";
    const QString alnum = QStringLiteral("[a-z0-9") + extended + ']';
    const QString letter = QStringLiteral("[a-z") + extended + ']';
    const QString inner = QStringLiteral("[a-z0-9\\-._~") + extended + ']';
    const QString label = "(?:" + alnum + "|" + alnum + inner + "*" + alnum + ")";
    const QString lastLabel = "(?:" + letter + "|" + letter + inner + "*" + letter + ")";
    return "(?:" + dotAtom + "|" + quoted + ")@(?:" + label + "\\.)+" + lastLabel;
}
} // namespace

namespace Validators {

bool isValidEmail(const QString &text) {
    static const QRegularExpression pattern =
        anchored(QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}"));
    return pattern.match(text).hasMatch();
}

bool isValidPhoneNumber(const QString &text) {
    // "+998 90 123 45 67" splits into 998, 90, 123, 45 and 67. Three groups are required, so "123"
    // matches one digit each and "12" fails.
    static const QRegularExpression pattern = anchored(QStringLiteral(
        "\\+?([0-9]{1,3})?[-. ]?(\\([0-9]{1,4}\\)|[0-9]{1,4})[-. ]?([0-9]{1,4})[-. ]?([0-9]{1,9})"
        "([-. ]?[0-9]{1,4})?"));
    return pattern.match(text).hasMatch();
}

std::optional<QString> validateInput(const QString &text) {
    // An empty text holds no "@", fails the telephone pattern and so gives the message.
    const bool valid =
        text.contains(QLatin1Char('@')) ? isValidEmail(text) : isValidPhoneNumber(text);
    if (valid)
        return std::nullopt;
    return trKey(QStringLiteral("toast.invalidUsername"));
}

bool isEmail(const QString &text) {
    static const QRegularExpression pattern =
        anchored(emailPattern(), QRegularExpression::CaseInsensitiveOption |
                                     QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

} // namespace Validators
