#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The small editor that opens under a hadith card: the note as plain text, "Saqlash" keeps it
// (an empty one removes the note), "Yopish" closes it leaving the note as it was. Typing changes
// only this editor; the card and the store hear of the note when it is saved.
class HadithNoteEditor : public QWidget {
    Q_OBJECT
public:
    explicit HadithNoteEditor(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // The editor's height at the current design size (the card's item grows by it).
    static int preferredHeight();

    QPlainTextEdit *textEdit() const { return _edit; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *cancelButton() const { return _cancel; }

Q_SIGNALS:
    void saved(const QString &text);
    void cancelled();

private:
    void restyle();

    QPlainTextEdit *_edit;
    QPushButton *_save;
    QPushButton *_cancel;
};
