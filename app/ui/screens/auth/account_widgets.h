#pragma once

#include "ui/widgets/app_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>

#include <functional>
#include <vector>

class AppButton;
class AppTextField;
class QVBoxLayout;
struct TextStyle;

// The accent of every link in the account dialogs.
inline const QColor kAccountLinkColor{0xFA, 0xA7, 0x4A};

// A text that acts as a link: accent colour, medium weight, hand cursor.
class AccountLink : public QLabel {
    Q_OBJECT
public:
    explicit AccountLink(QWidget *parent = nullptr);
    void setBold(bool medium);

Q_SIGNALS:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _medium = false;
};

// One "password visible" flag shared by the password fields of a form (starts false).
class PasswordVisibility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool visible() const { return _visible; }
    void flip();
    // Makes field follow the flag: hidden text while the flag is clear, and the eye button
    // ("eye.svg" while shown, "eye_hidden.svg" while hidden) that flips it.
    void attach(AppTextField *field);

Q_SIGNALS:
    void changed(bool visible);

private:
    bool _visible = false;
};

// The eye button at the end of a password field.
class EyeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EyeButton(QWidget *parent = nullptr);
    void setShown(bool shown);
    QString asset() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _shown = false;
};

// The frame shared by the account dialogs: an AppDialog whose content is a column with the
// dialog's insets; the texts are set again whenever the script or the locale changes.
class AccountDialog : public AppDialog {
    Q_OBJECT
public:
    explicit AccountDialog(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return _column; }

protected:
    // Sets every shown text; called once the content exists and on every change of script or
    // locale.
    virtual void retranslate() {}
    void watchTexts();

    // Building blocks, added to the column.
    QLabel *addTitle(const std::function<const TextStyle &()> &style);
    AppTextField *addField(double widthUnits = 420);
    AppButton *addButton(double widthUnits = 420);
    void addGap(double heightUnits);
    void colourLabel(QLabel *label, const TextStyle &style);

    // The end of an account form: the submit button (a tap runs submit) and, centred below it, a
    // question with a bold link to the other dialog (the link closes this one and opens the one
    // other() makes).
    struct Footer {
        AppButton *button;
        QLabel *question;
        AccountLink *link;
    };
    Footer addFooter(std::function<void()> submit, std::function<DialogRoute *()> other);

    // Runs apply now and again whenever the window's design size changes while the dialog is
    // open, before the panel is placed again: for sizes taken from the design units.
    void followDesignSize(std::function<void()> apply);
    void restyle() override;

private:
    QVBoxLayout *_column;
    std::vector<std::function<void()>> _designSizeFollowers;
};

// Shows dialog on the app's navigator; a click outside closes it only when dismissible.
void openAccountDialog(DialogRoute *dialog, bool barrierDismissible);
