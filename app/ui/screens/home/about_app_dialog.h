#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class SvgIcon;

// The About dialog: the version, the edition's notes and the publisher's contacts. Modal; a tap
// outside it does not close it, Escape does (as its close button). Tab stays inside it; the
// focus goes back to where it was when the dialog closes.
class AboutAppDialog : public QWidget {
    Q_OBJECT
public:
    explicit AboutAppDialog(QString version, QWidget *parent = nullptr);

    QWidget *panel() const { return _panel; }
    // Holds the rows; it scrolls them when the window is too low for all of them.
    QScrollArea *scrollArea() const { return _scroll; }
    QString version() const { return _version; }
    // The program's keyboard shortcuts in the order the dialog lists them: the keys (the same in
    // both scripts) and what they do (Latin source text, shown through t; its "%1" is a name
    // that reads the same in both scripts, such as "PDF").
    struct Shortcut {
        QString keys;
        QString action;
        QString name = {};
    };
    static QList<Shortcut> shortcuts();
    // What the shortcut does, as the dialog shows it in the interface's script.
    static QString shownAction(const Shortcut &shortcut);

    // The texts of the rows, as shown.
    QStringList shownTexts() const;
    // What a tap on the e-mail address and on the messenger handle opens.
    void openEmail();
    void openMessenger();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    QLabel *addRow(int gapAbove);

    QString _version;
    QWidget *_panel;
    QScrollArea *_scroll;
    QVBoxLayout *_column;
    QList<QPair<QLabel *, int>> _rows; // label, gap above in h units
    QLabel *_email = nullptr;
    QLabel *_messenger = nullptr;
    SvgIcon *_close;
};
