/*
 * Supplies the screen tests with a fresh registry of state machines and with sample content.
 * FreshBlocs registers the four introduction machines, then the application's long-lived ones, and
 * makes the registry current, so tests build it before they show a widget. fiveSections and
 * twoReviews are the rows written into the introduction database, with missing titles and texts
 * long enough to scroll.
 */
#pragma once

#include "unit/muqaddima/muqaddima_fixture.h"

#include "app_root.h"
#include "blocs/book_muqaddima/book_muqaddima_bloc.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "blocs/muqaddima/muqaddima_bloc.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "blocs/taqriz/taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"

#include <memory>

namespace muqaddima_ui_fixture {

using namespace muqaddima_fixture;

// The long-lived machines of the application with the four introduction machines, fresh and
// current while it lives.
struct FreshBlocs {
    // A test can pass its own factory for the sections or the reviews, for example one whose read
    // throws; the defaults build the ordinary machines.
    explicit FreshBlocs(
        std::function<MuqaddimaBloc *()> muqaddima = [] { return new MuqaddimaBloc; },
        std::function<TaqrizBloc *()> taqriz = [] { return new TaqrizBloc; }) {
        // Ahead of the application root's own entries: the first entry of a type is used.
        registry.provide<MuqaddimaBloc>(std::move(muqaddima));
        registry.provide<BookMuqaddimaBloc>([] { return new BookMuqaddimaBloc; });
        registry.provide<MuqaddimaTaqrizBloc>([] { return new MuqaddimaTaqrizBloc; });
        registry.provide<TaqrizBloc>(std::move(taqriz));
        provideLongLivedBlocs(registry);
        registry.makeCurrent();
    }
    void setScript(Transliteration script) {
        // Waits for the change to finish, so a caller can check the screen on its next line.
        dusar::waitFor(registry.get<LanguageCubit>()->setTransliteration(script));
    }
    template <typename T> T *get() { return registry.get<T>(); }

    BlocRegistry registry;
};

// A section text long enough to need the scroll bar of the text pane.
inline QString longText(const QString &word, int paragraphs = 30) {
    QString html;
    // Paragraph numbers start at 1: the word Биринчи gives a text that begins with "Биринчи 1:",
    // the prefix the tests look for.
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>%1 %2: Ҳурматли ўқувчи, ушбу нашр ҳадисларни асл матни ва "
                               "таржимаси билан бирга етказади.</p>")
                    .arg(word)
                    .arg(i + 1);
    return html;
}

inline QList<Section> fiveSections() {
    return {
        {u"Нашр ҳақида"_qs, longText(u"Биринчи"_qs)},
        {u"Уч тўплам"_qs, longText(u"Иккинчи"_qs)},
        {u"Таржима тамойиллари"_qs, longText(u"Учинчи"_qs)},
        {u"Араб матни ва таржимани қандай ўқиш керак"_qs, longText(u"Тўртинчи"_qs)},
        {std::nullopt, u"<p>Сарлавҳасиз бўлим</p>"_qs},
    };
}

// The first title needs more than two lines and contains markup; the second review is short.
inline QList<Review> twoReviews() {
    return {
        {u"تقريظ"_qs,
         u"<p>Филология фанлари доктори, профессор <b>Абдурашид Ҳалимовнинг</b> «Дусар калвора» "
         "нашри ҳақидаги батафсил ва узун сарлавҳали тақризи, уни икки қаторга сиғдириб "
         "бўлмайди</p>"_qs,
         longText(u"Тақриз"_qs)},
        {std::nullopt, u"Ҳадис илми мутахассисининг тақризи"_qs, u"<p>Қисқа тақриз.</p>"_qs},
    };
}

} // namespace muqaddima_ui_fixture
