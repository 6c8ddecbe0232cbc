/*
 * Keeps the interface script in a cubit backed by the preferences store, and makes interface text
 * follow it. Loading compares the stored text with storedForm of each value, so reading and
 * writing share one spelling. The text hook looks the cubit up in the current registry on each
 * call instead of holding a pointer.
 */
#include "blocs/lang_cubit/language_cubit.h"

#include "core/bloc_registry.h"
#include "core/logging.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"

#include <stdexcept>

namespace {
constexpr const char *kKey = "transliteration";
// Loading tries just these values, so a new enumerator needs an entry here and its own text in
// storedForm.
constexpr Transliteration kValues[] = {Transliteration::latin, Transliteration::cyrillic};
} // namespace

QString storedForm(Transliteration value) {
    return value == Transliteration::latin ? QStringLiteral("Transliteration.latin")
                                           : QStringLiteral("Transliteration.cyrillic");
}

void useLanguageCubitForInterfaceText() {
    // The static's initializer runs once, so the call from each further cubit installs nothing
    // again.
    static const bool installed = [] {
        const auto cubit = []() -> LanguageCubit * {
            BlocRegistry *registry = BlocRegistry::current();
            return registry ? registry->get<LanguageCubit>() : nullptr;
        };
        setInterfaceScriptSource({
            [cubit] {
                const LanguageCubit *current = cubit();
                // With no registry or cubit the answer is the one for latin, the cubit's own
                // starting state.
                return !current || current->state() == Transliteration::latin;
            },
            [cubit](QObject *context, const std::function<void()> &redraw) {
                // Qt drops the connection when context is destroyed, so redraw does not outlive
                // it.
                if (LanguageCubit *current = cubit())
                    QObject::connect(current, &BlocBase::stateChanged, context, redraw);
            },
        });
        return true;
    }();
    Q_UNUSED(installed);
}

LanguageCubit::LanguageCubit(QObject *parent) : Cubit(Transliteration::latin, parent) {
    useLanguageCubitForInterfaceText();
}

QCoro::Task<> LanguageCubit::loadTransliteration() {
    const auto stored = PreferencesStore::instance().getString(kKey);
    qCDebug(dusarLog).noquote() << (stored ? *stored : QStringLiteral("null"));
    qCDebug(dusarLog).noquote() << "[Transliteration.latin, Transliteration.cyrillic]";
    if (!stored)
        co_return;
    for (Transliteration value : kValues) {
        if (storedForm(value) == *stored) {
            emitState(value);
            co_return;
        }
    }
}

QCoro::Task<> LanguageCubit::setTransliteration(Transliteration value) {
    auto &store = PreferencesStore::instance();
    store.setString(kKey, storedForm(value));
    // The result of this write, not the store's memory of an earlier failure.
    if (!store.flush())
        throw std::runtime_error("the settings could not be written");
    emitState(value);
    co_return;
}
