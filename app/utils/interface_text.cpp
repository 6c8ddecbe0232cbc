/*
 * Converts interface text to the script named by one installed source, which is asked anew at each
 * call of t, and lets screens register a redraw.
 */
#include "utils/interface_text.h"

#include "utils/app_localization.h"
#include "utils/transliteration/transleyt.h"

#include <QObject>

namespace {
InterfaceScriptSource &scriptSource() {
    static InterfaceScriptSource source;
    return source;
}
} // namespace

void setInterfaceScriptSource(InterfaceScriptSource source) {
    scriptSource() = std::move(source);
}

QString t(const QString &text, const QVariant &) {
    const InterfaceScriptSource &source = scriptSource();
    const bool latin = !source.latin || source.latin();
    return latin ? Transleyt::toLatin(text) : Transleyt::toCyrilic(text);
}

void onInterfaceTextChanged(QObject *context, std::function<void()> redraw) {
    // The source is looked up once, at registration, so install it before screens register. It
    // must receive redraw before the connect below moves it away.
    if (const InterfaceScriptSource &source = scriptSource(); source.onChanged)
        source.onChanged(context, redraw);
    QObject::connect(&AppLocalization::instance(), &AppLocalization::localeChanged, context,
                     std::move(redraw));
}
