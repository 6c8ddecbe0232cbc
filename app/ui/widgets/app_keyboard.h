#pragma once

#include <QObject>
#include <QPointer>

class Navigator;
class QAbstractButton;
class QLineEdit;
class QWidget;

// The keys that work on every page of the navigator:
//   Ctrl+F     puts the focus into the page's search field (the in-volume or the global search);
//   Esc        clears the page's search field when it holds text, otherwise leaves the page as
//              its back button does;
//   Alt+Left   leaves the page as its back button does (nothing on the first page).
// While a dialog is the topmost route these keys are the dialog's own (Esc closes a dismissible
// one). Installed once on the application by the root; tests install their own.
class AppKeyboard : public QObject {
    Q_OBJECT
public:
    explicit AppKeyboard(Navigator *navigator, QObject *parent = nullptr);
    ~AppKeyboard() override;

    // Marks field as the search field of the page that holds it. clearButton, when given, is
    // what Esc presses to clear it (so the page forgets its search as it does on a click);
    // without one the text is cleared and textEdited reported.
    static void setSearchField(QLineEdit *field, QAbstractButton *clearButton = nullptr);
    // The search field of the page on top, or null.
    QLineEdit *currentSearchField() const;

    // What the keys do, for callers without a keyboard.
    bool focusSearch();
    bool escape();
    bool goBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *currentPage() const;

    QPointer<Navigator> _navigator;
};
