#include <QTest>
class TestUpdater : public QObject { Q_OBJECT };
QTEST_MAIN(TestUpdater)
#include "test_updater.moc"
