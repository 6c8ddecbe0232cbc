#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class SvgIcon;

// The search field of the books-and-chapters screen: a search picture, the text in the Arabic
// face (queries are Arabic as often as Uzbek), a clear button shown only while there is text,
// and an outline that turns orange while the field has the focus.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QToolButton *clearButton() const { return _clear; }
    void setHint(const QString &hint);

Q_SIGNALS:
    // Every edit of the text.
    void textEdited(const QString &text);
    void clearPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();

    QLineEdit *_edit = nullptr;
    QToolButton *_clear = nullptr;
    SvgIcon *_icon = nullptr;
};
