#pragma once

#include "child_process.h"

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

// Real pointer and keyboard events on the X display, sent through xdotool, for the real-window
// tests.
namespace x_input {

inline bool xdotool(const QStringList &arguments) {
    QProcess process;
    test_process::start(process, "xdotool", arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

// A real click at a point of widget (widget coordinates).
inline bool clickAt(QWidget *widget, QPoint local) {
    const QPoint global = widget->mapToGlobal(local);
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                    "click", "1"});
}

inline bool clickCentre(QWidget *widget) {
    return clickAt(widget, widget->rect().center());
}

// One key by its X name ("Escape", "Return").
inline bool pressKey(const QString &key) {
    return xdotool({"key", key});
}

} // namespace x_input
