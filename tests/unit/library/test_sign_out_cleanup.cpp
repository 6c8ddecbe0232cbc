// The library's part of signing out: the three collections' volumes deleted in order, then the
// catalogue refreshed.
#include "library_test_support.h"
#include "support/test_env.h"

#include "blocs/books/books_bloc.h"
#include "blocs/books/sign_out_cleanup.h"
#include "blocs/download/download_bloc.h"
#include "core/bloc_registry.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "data/repositories/volume_file_service.h"
#include "utils/settings/reading_places.h"

#include <QTest>

using namespace library_test;

namespace {
// Signs out through deleteCollectionsAndRefreshCatalogue with real blocs and a file service that
// records instead of deleting, so no volume file is needed. The test reads the order of work from
// two lists: the file names that reach deleteFile, and the states that the download bloc and the
// books bloc announce. Both blocs sit in one registry, and the listeners must be connected before
// the call, or its first states are missed.
class RecordingFiles : public VolumeFileService {
public:
    QCoro::Task<> download(HttpClient &, QString, QString, CancelToken, ProgressCallback) override {
        co_return;
    }
    QCoro::Task<> deleteFile(QString path) override {
        deleted << QFileInfo(path).fileName();
        co_return;
    }
    QStringList deleted;
};
} // namespace

class TestSignOutCleanup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesTheCollectionsThenRefreshes() {
        goOffline();
        auto files = std::make_shared<RecordingFiles>();
        BlocRegistry registry;
        registry.provide<DownloadBloc>([files] { return new DownloadBloc(files); });
        registry.provide<BooksBloc>([] {
            return new BooksBloc(nullptr, std::make_shared<MainRepository>(Singleton::instance()));
        });
        QStringList order;
        connect(registry.get<DownloadBloc>(), &BlocBase::stateChanged, this, [&] {
            if (const auto *done = std::get_if<Delete>(&registry.get<DownloadBloc>()->state()))
                order << QStringLiteral("Delete(%1)").arg(done->id);
        });
        connect(registry.get<BooksBloc>(), &BlocBase::stateChanged, this,
                [&] { order << describe(registry.get<BooksBloc>()->state()); });
        // Each collection has a place to continue from; another volume too.
        ReadingPlaces &places = ReadingPlaces::instance();
        for (std::int64_t id : {236, 365, 366, 901})
            QVERIFY(places.remember(id, {1, 2, 3}));
        deleteCollectionsAndRefreshCatalogue(&registry);
        QCOMPARE(files->deleted, (QStringList{"236.db", "365.db", "366.db"}));
        // The deleted volumes forget their places; the other keeps its own.
        QTRY_VERIFY(!places.place(366));
        QVERIFY(!places.place(236) && !places.place(365));
        QCOMPARE(places.place(901), (ReadingPlace{1, 2, 3}));
        QVERIFY(places.forget(901));
        QCOMPARE(order.mid(0, 4),
                 (QStringList{"Delete(236)", "Delete(365)", "Delete(366)", "BooksLoadingState"}));
    }

    void failuresAreIgnored() {
        // No registry, or one without the machines: nothing happens and nothing is thrown.
        deleteCollectionsAndRefreshCatalogue(nullptr);
        BlocRegistry empty;
        deleteCollectionsAndRefreshCatalogue(&empty);
    }
};

DUSAR_TEST_MAIN(TestSignOutCleanup, QCoreApplication)
#include "test_sign_out_cleanup.moc"
