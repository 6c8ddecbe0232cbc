/*
 * Answers each event from one full read of the open volume, narrowing the list in memory when a
 * chapter is asked for.
 */
#include "blocs/hadiths/hadith_bloc.h"

#include "db/db_helper_desktop.h"

#include <exception>

HadithBloc::HadithBloc(QObject *parent)
    : Bloc<HadithEvent, HadithState>(InitialHadithState{}, parent) {}

QCoro::Task<> HadithBloc::onEvent(HadithEvent event) {
    emitState(LoadingHadithState{});
    try {
        QList<HadithModel> hadiths = DbHelperDesktop::getHadisList();
        if (const auto *byChapter = std::get_if<GetHadithsByChapter>(&event)) {
            // Both ids must match: for bookId 2 and chapterId 5, a hadith of kitaab 2 and baab 4
            // is dropped.
            hadiths.removeIf([byChapter](const HadithModel &hadith) {
                return !(hadith.idKitaab == byChapter->bookId &&
                         hadith.idBaab == byChapter->chapterId);
            });
        }
        emitState(LoadedHadithState{std::move(hadiths)});
    } catch (const std::exception &) {
        // The failure itself is not kept.
        emitState(ErrorHadithState{});
    }
    co_return;
}
