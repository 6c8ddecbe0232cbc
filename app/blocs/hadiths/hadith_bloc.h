#pragma once

#include "blocs/hadiths/hadith_event.h"
#include "blocs/hadiths/hadith_state.h"
#include "core/bloc.h"

// Long-lived; reads the volume that is open when the event arrives (it opens none). Each event
// gives LoadingHadithState, then LoadedHadithState, or ErrorHadithState when the read fails:
// GetAllHadiths with every hadith, GetHadithsByChapter with those whose id_kitaab is bookId and
// whose id_baab is chapterId.
class HadithBloc : public Bloc<HadithEvent, HadithState> {
    Q_OBJECT
public:
    explicit HadithBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(HadithEvent event) override;
};
