// The reader's host program on Linux: one instance per login, one window, the engine inside.
#include "engine_window.h"
#include "single_instance.h"

#include "engine/embedder.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char **argv) {
    SingleInstance guard(QStringLiteral("dusarkalvora"));
    if (!guard.acquire())
        return 1;

    // The entry routine's arguments, UTF-8 encoded, without the program name.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdString());

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VorunNashr"));
    QCoreApplication::setApplicationName(QStringLiteral("dusarkalvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSAR_PRODUCT_VERSION));

    auto *window = new EngineWindow(dusar::embedder::defaultProjectLayout(std::move(arguments)));
    if (!window->create(QStringLiteral("Dusar kalvora"), QPoint(10, 10), QSize(1280, 720))) {
        delete window;
        return 1;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    return QApplication::exec();
}
