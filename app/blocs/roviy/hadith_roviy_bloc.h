#pragma once

#include "blocs/roviy/hadith_roviy_event.h"
#include "blocs/roviy/hadith_roviy_state.h"
#include "core/bloc.h"
#include "db/database_service.h"
#include "db/hive/hive_hadith.h"

#include <QList>
#include <QString>

#include <functional>

class CollectionSearchIndex;

// Long-lived; the hadiths of one narrator. Every GetRoviyHadithsByIdEvents gives
// HadithRoviyLoading, then HadithRoviyLoaded with the first collection's hadiths that name the
// narrator, or HadithRoviyError when the narrator database cannot be read or holds no narrator
// with that id.
class HadithRoviyBloc : public Bloc<HadithRoviyEvent, HadithRoviyState> {
    Q_OBJECT
public:
    // What the search index holds of the first collection, in ascending hadith id (empty when its
    // volume is not downloaded). shared marks the downloaded-books register's own list, whose
    // index the global search keeps prepared (SearchIndexCache): it is used instead of building
    // one. Any other list gets an index of its own for the one query.
    struct FirstCollection {
        QList<HiveHadith> records;
        bool shared = false;
    };
    using FirstCollectionSource = std::function<FirstCollection()>;

    explicit HadithRoviyBloc(QObject *parent = nullptr);
    explicit HadithRoviyBloc(FirstCollectionSource firstCollection, QObject *parent = nullptr);

    // The records of collection whose Uzbek text holds name, compared as the global search
    // compares a query (either script, any case, "э" as "е"), in list order. An empty or blank
    // name names no hadith.
    static QList<HiveHadith> hadithsNaming(const QList<HiveHadith> &collection,
                                           const QString &name);
    // The same through the collection's prepared index.
    static QList<HiveHadith> hadithsNaming(const QList<HiveHadith> &collection,
                                           const CollectionSearchIndex &index, const QString &name);

protected:
    QCoro::Task<> onEvent(HadithRoviyEvent event) override;

private:
    DatabaseService _databaseService;
    FirstCollectionSource _firstCollection;
};
