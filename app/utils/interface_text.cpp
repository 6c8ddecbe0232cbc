#include "utils/interface_text.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "utils/app_localization.h"
#include "utils/extensions/app_translator/transleyt.h"

#include <QObject>

namespace {
LanguageCubit *languageCubit() {
    BlocRegistry *registry = BlocRegistry::current();
    return registry ? registry->get<LanguageCubit>() : nullptr;
}
} // namespace

QString t(const QString &text, const QVariant &) {
    const LanguageCubit *cubit = languageCubit();
    const bool latin = !cubit || cubit->state() == Transliteration::latin;
    return latin ? Transleyt::toLatin(text) : Transleyt::toCyrilic(text);
}

void onInterfaceTextChanged(QObject *context, std::function<void()> redraw) {
    if (LanguageCubit *cubit = languageCubit())
        QObject::connect(cubit, &BlocBase::stateChanged, context, redraw);
    QObject::connect(&AppLocalization::instance(), &AppLocalization::localeChanged, context, redraw);
}
