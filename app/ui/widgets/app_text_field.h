#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

// The kind of text a field expects; it tells input methods what to offer and never restricts
// what can be typed.
enum class KeyboardType { text, number, phone, emailAddress, url, visiblePassword };

// A text field of an input form: an outlined box whose label floats above the text once the
// field has focus or text, an optional trailing button, and an error line under the box that
// the enclosing form's validation fills (see AppForm).
//
// Disable the field with QWidget::setEnabled(false): it becomes read-only and dimmed.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    struct Border {
        QColor color;
        double radius = 0;
        double width = 0;
        bool operator==(const Border &) const = default;
    };

    explicit AppTextField(const QString &label = {}, QWidget *parent = nullptr);

    // The editor that holds the typed text.
    QLineEdit *controller() const { return _edit; }
    QString text() const;
    void setText(const QString &text);

    QString label() const { return _label; }
    void setLabel(const QString &label);
    bool obscureText() const { return _obscure; }
    void setObscureText(bool obscure);
    void setValidator(Validator validator) { _validator = std::move(validator); }
    // Placed at the right end of the box; the field takes ownership (nullptr removes it).
    void setSuffixIcon(QWidget *icon);
    QWidget *suffixIcon() const { return _suffix; }
    KeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(KeyboardType type);
    // The resting border's colour; none means the neutral grey.
    std::optional<QColor> borderColor() const { return _borderColor; }
    void setBorderColor(std::optional<QColor> color);

    // Runs the validator on the current text and shows its error under the box, or clears the
    // error; true when the text passed. A field without a validator always passes.
    bool validate();
    std::optional<QString> errorText() const { return _error; }
    QLabel *errorLabel() const { return _errorLabel; }

    bool isFocused() const;
    bool isLabelFloating() const;
    // The outline as it is drawn now.
    Border currentBorder() const;
    // Where the outline is drawn: 56 px tall, below the room for the floating label.
    QRect boxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();
    void placeChildren();
    void applyInputHints();
    void updateFloat();
    QFont labelFont() const;
    QRectF labelRect(double progress) const;
    QColor textColor() const;

    QLineEdit *_edit;
    QLabel *_errorLabel;
    QWidget *_suffix = nullptr;
    QVariantAnimation *_float;
    QString _label;
    bool _obscure = false;
    KeyboardType _keyboardType = KeyboardType::text;
    std::optional<QColor> _borderColor;
    Validator _validator;
    std::optional<QString> _error;
    double _floatProgress = 0; // 0 resting inside the box, 1 floating on its top edge
};
