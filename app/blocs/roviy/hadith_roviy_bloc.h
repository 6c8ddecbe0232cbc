#pragma once

#include "blocs/roviy/hadith_roviy_event.h"
#include "blocs/roviy/hadith_roviy_state.h"
#include "core/bloc.h"
#include "db/database_service.h"

// Long-lived; the hadiths of one narrator. The narrator database does not link narrators to
// hadiths, so every GetRoviyHadithsByIdEvents gives HadithRoviyLoading, then HadithRoviyError.
class HadithRoviyBloc : public Bloc<HadithRoviyEvent, HadithRoviyState> {
    Q_OBJECT
public:
    explicit HadithRoviyBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(HadithRoviyEvent event) override;

private:
    // Kept for the query that will read a narrator's hadiths; unused until the database has one.
    DatabaseService _databaseService;
};
