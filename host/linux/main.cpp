// The reader's host program on Linux: one instance per login, one window, the engine inside.
#include "engine_window.h"
#include "single_instance.h"

#include "engine/engine.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv) {
    SingleInstance guard(QStringLiteral("windows_dusarkalvora"));
    if (!guard.acquire())
        return 1;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    dusar::engine::initRuntime(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VorunNashr"));
    QCoreApplication::setApplicationName(QStringLiteral("dusarkalvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DUSAR_PRODUCT_VERSION));

    auto layout = dusar::engine::ProjectLayout::forHostFolder(
        QCoreApplication::applicationDirPath(), arguments);
    auto *window = new EngineWindow(layout);
    if (!window->create(QStringLiteral("Dusar kalvora"), QPoint(10, 10), QSize(1280, 720))) {
        delete window;
        return 1;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    const int code = dusar::engine::runMessageLoop();
    return code == 0 ? 0 : code;
}
