#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The small field beside the books-and-chapters search that takes a hadith number: Enter asks
// for the hadith (numberEntered); the screen answers with a short message under the field when
// it cannot be found. Any edit takes the message away.
class GoToHadithField : public QWidget {
    Q_OBJECT
public:
    explicit GoToHadithField(QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QLabel *messageLabel() const { return _message; }
    // The message under the field ("" hides it); already in the interface script.
    void showMessage(const QString &message);
    QString message() const;
    void retranslate();

Q_SIGNALS:
    void numberEntered(const QString &typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QWidget *_box = nullptr;
    QLineEdit *_edit = nullptr;
    QLabel *_message = nullptr;
};
