#pragma once

#include <QAbstractButton>

#include <functional>

class CircularProgress;
class QLabel;

// The main action button: an orange filled block with rounded corners and a white title. While
// loading it shows a white spinner instead of the title and ignores taps.
//
// Listen to tapped() or pass onTap, not to clicked(): clicked() also fires while loading.
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppButton(const QString &title = {}, std::function<void()> onTap = {},
                       QWidget *parent = nullptr);

    // Shown unchanged: callers pass it already in the interface script.
    QString title() const;
    void setTitle(const QString &title);
    bool isLoading() const { return _loading; }
    void setLoading(bool loading);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    QLabel *titleLabel() const { return _label; }
    CircularProgress *spinner() const { return _spinner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A tap while not loading, after onTap has run.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void restyle();
    void placeChildren();
    void onClicked();
    int contentHeight() const;

    QLabel *_label;
    CircularProgress *_spinner;
    std::function<void()> _onTap;
    bool _loading = false;
    bool _hovered = false;
    bool _keyboardFocus = false;
};
