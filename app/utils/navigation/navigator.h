#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

// The application's navigator: a stack of routes (pages and modal dialogs) drawn on top of each
// other. Only the topmost page is visible; dialogs are drawn over the page below them.
// A route takes the keyboard focus when it arrives: the control it gave the focus to while it was
// built (a query field), or else the route itself.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using RouteFactory = std::function<QWidget *()>;
    // How a pushed page arrives: at once, or sliding in from the right edge over the page below.
    enum class Transition { none, slide };
    static constexpr int kSlideMs = 300;

    explicit Navigator(QHash<QString, RouteFactory> routes, QWidget *parent = nullptr);

    void pushNamed(const QString &name);
    void pushReplacementNamed(const QString &name);
    void push(QWidget *page, Transition transition = Transition::none);
    // Replaces every route with page.
    void pushAndRemoveAll(QWidget *page);
    // Replaces every route with a new page of the named route.
    void pushNamedAndRemoveAll(const QString &name);
    // Shows dialog modally above the current route; it closes with pop().
    void showDialog(QWidget *dialog);
    // Closes the topmost route; the last route is never closed.
    bool pop();

    int depth() const { return static_cast<int>(_stack.size()); }
    QWidget *top() const;
    // Whether the topmost route is a dialog (shown with showDialog).
    bool topIsDialog() const;
    // The name of the route of the topmost page, empty for unnamed ones.
    QString topName() const;

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Route {
        QPointer<QWidget> widget;
        QString name;
        bool dialog = false;
    };
    QWidget *make(const QString &name) const;
    void add(QWidget *widget, const QString &name, bool dialog,
             Transition transition = Transition::none);
    void relayout();

    QHash<QString, RouteFactory> _routes;
    QList<Route> _stack;
    // The page sliding in, drawn over the page below until it has arrived.
    QPointer<QWidget> _arriving;
};
