#pragma once

#include <QLabel>
#include <QPointer>

// A short message at the bottom of the window, above every route, that goes away by itself
// after a few seconds. A new message replaces the one shown.
class SnackBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    // Shows text over the app's navigator (or, without one, over host's window). Returns the bar,
    // or nullptr when there is nowhere to show it.
    static SnackBar *show(const QString &text, QWidget *host = nullptr);
    // The bar on screen now, if any.
    static SnackBar *current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit SnackBar(const QString &text, QWidget *parent);
    void place();

    static QPointer<SnackBar> &shown();
};
