#pragma once

#include "blocs/roviy/hadith_roviy_event.h"
#include "blocs/roviy/hadith_roviy_state.h"
#include "core/bloc.h"
#include "db/database_service.h"
#include "db/hive/hive_hadith.h"

#include <QList>
#include <QString>

#include <functional>

// Long-lived; the hadiths of one narrator. Every GetRoviyHadithsByIdEvents gives
// HadithRoviyLoading, then HadithRoviyLoaded with the first collection's hadiths that name the
// narrator, or HadithRoviyError when the narrator database cannot be read or holds no narrator
// with that id.
class HadithRoviyBloc : public Bloc<HadithRoviyEvent, HadithRoviyState> {
    Q_OBJECT
public:
    // What the search index holds of the first collection, in ascending hadith id (empty when its
    // volume is not downloaded). The default reads the collection's box.
    using FirstCollection = std::function<QList<HiveHadith>()>;

    explicit HadithRoviyBloc(QObject *parent = nullptr);
    explicit HadithRoviyBloc(FirstCollection firstCollection, QObject *parent = nullptr);

    // The records of collection whose Uzbek text holds name, compared as the global search
    // compares a query (either script, any case, "э" as "е"), in list order. An empty or blank
    // name names no hadith.
    static QList<HiveHadith> hadithsNaming(const QList<HiveHadith> &collection,
                                           const QString &name);

protected:
    QCoro::Task<> onEvent(HadithRoviyEvent event) override;

private:
    DatabaseService _databaseService;
    FirstCollection _firstCollection;
};
