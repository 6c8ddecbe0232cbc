#pragma once

#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

// Every process a test starts (the publisher stand-in, the command-line tool, the program under
// test, the X tools) goes through here, so that it ends with the test: a test that crashes or is
// killed leaves nothing running behind it.
namespace test_process {

// Call before process.start(). On Linux the child asks to be sent SIGTERM when the thread that
// started it ends (start helpers from the test's main thread); a parent that has gone already
// ends it at once. Elsewhere nothing changes.
inline void endWithParent(QProcess &process) {
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
#else
    Q_UNUSED(process);
#endif
}

// process.start(program, arguments) for a process that ends with the test.
inline void start(QProcess &process, const QString &program, const QStringList &arguments = {}) {
    endWithParent(process);
    process.start(program, arguments);
}

} // namespace test_process
