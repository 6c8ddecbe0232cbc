// A stand-in for a test process: starts the publisher stand-in the way tests do, prints
// "stand-in <process id>" and waits until it is ended. test_publisher_stub kills it with SIGKILL
// and looks whether the stand-in went with it.
#include "stub_process.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    StubProcess stub(arguments);
    if (!stub.started())
        return 1;
    std::printf("stand-in %lld\n", static_cast<long long>(stub.processId()));
    std::fflush(stdout);
    return app.exec();
}
