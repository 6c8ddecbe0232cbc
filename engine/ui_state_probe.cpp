/*
 * Writes the visible windows as text for an outside test. installIfAsked() needs a living
 * QApplication and makes a Probe, which the application owns. The probe filters the application's
 * events; a paint, show, hide or focus-in on a widget starts a zero-length timer, and when that
 * fires write() walks the visible top-level windows with describe() and replaces the file.
 */
#include "engine/ui_state_probe.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace dusar::engine::ui_state_probe {

namespace {

constexpr const char *kVariable = "DUSAR_UI_STATE_FILE";
// A bound for a tree that would not end (an interface that lists itself among its children).
constexpr int kMaxDepth = 64;

// Backslashes go first; done later, they would also double the ones put before quotes and line
// breaks. The name a"b comes out as "a\"b", and a line break in a name does not split the entry.
QString quoted(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Writes a node before its children, so a reader can rebuild the tree from the depth numbers. A
// hidden or offscreen node drops its whole subtree. Depths 0 to 64 are written; 65 ends the
// descent.
void describe(QAccessibleInterface *node, int depth, QString &out) {
    if (!node || !node->isValid() || depth > kMaxDepth)
        return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen)
        return;
    const QRect rect = node->rect();
    QObject *object = node->object();
    // The role is hex without a prefix: a push button, 0x2B, gives role=2b.
    out += QString::number(depth) + QLatin1String(" role=") +
           QString::number(int(node->role()), 16) + QLatin1String(" class=") +
           QLatin1String(object ? object->metaObject()->className() : "-") +
           QLatin1String(" name=") + quoted(node->text(QAccessible::Name)) +
           QLatin1String(" rect=") + QString::number(rect.x()) + QLatin1Char(',') +
           QString::number(rect.y()) + QLatin1Char(',') + QString::number(rect.width()) +
           QLatin1Char(',') + QString::number(rect.height());
    // How much a field holds, so that a test sees its typing arrive. Never the text itself: a
    // field may hold a password or a confirmation code, and this file is plain.
    if (auto *field = qobject_cast<QLineEdit *>(object))
        out += QLatin1String(" value-length=") + QString::number(field->text().size());
    if (state.focused)
        out += QLatin1String(" focused");
    if (state.checked)
        out += QLatin1String(" checked");
    if (state.disabled)
        out += QLatin1String(" disabled");
    out += QLatin1Char('\n');
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        // A child that names another window is that window's own tree, written on its own.
        if (child && child->object() && child->object()->isWidgetType() &&
            static_cast<QWidget *>(child->object())->isWindow())
            continue;
        describe(child, depth + 1, out);
    }
}

class Probe : public QObject {
public:
    explicit Probe(QString path) : QObject(qApp), _path(std::move(path)) {
        _write.setSingleShot(true);
        _write.setInterval(0);
        connect(&_write, &QTimer::timeout, this, [this] { write(); });
        qApp->installEventFilter(this);
    }

protected:
    // The filter runs before the widget gets the event, so the tree is still the old one here; the
    // timer puts off writing until delivery is over. Events that come while it is pending add no
    // second write, and returning false lets them through.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusIn:
            if (watched->isWidgetType() && !_write.isActive())
                _write.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void write() {
        QString tree;
        int animations = 0;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            // The search covers all descendants, so a running group counts along with its running
            // members. Read the total as zero or not zero, not as a number of visible effects.
            for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
                animations += animation->state() == QAbstractAnimation::Running;
            tree += QLatin1String("window class=") +
                    QLatin1String(window->metaObject()->className()) + QLatin1String(" title=") +
                    quoted(window->windowTitle()) + QLatin1Char('\n');
            describe(QAccessible::queryAccessibleInterface(window), 0, tree);
        }
        // The serial rises before the file is opened, so a failed write leaves a gap in the
        // numbers.
        const QString out = QLatin1String("ui-state ") + QString::number(++_serial) +
                            QLatin1String(" animations ") + QString::number(animations) +
                            QLatin1Char('\n') + tree;
        QSaveFile file(_path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(out.toUtf8());
        file.commit();
    }

    QString _path;
    QTimer _write;
    quint64 _serial = 0;
};

} // namespace

void installIfAsked() {
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty() || !qApp)
        return;
    new Probe(path);
}

} // namespace dusar::engine::ui_state_probe
