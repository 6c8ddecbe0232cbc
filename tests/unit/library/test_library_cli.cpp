#include <QTest>
class TestLibraryCli : public QObject { Q_OBJECT };
QTEST_MAIN(TestLibraryCli)
#include "test_library_cli.moc"
