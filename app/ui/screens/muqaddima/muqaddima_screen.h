#pragma once

#include <QWidget>

class MuqaddimaTaqrizBloc;
class QVBoxLayout;

// Page 1 of the home screen: the edition's introduction (ShowMuqaddimaWidget) or its reviews
// (ShowTaqrizWidget), as MuqaddimaTaqrizBloc says. Every new page starts on the introduction.
class MuqaddimaScreen : public QWidget {
    Q_OBJECT
public:
    explicit MuqaddimaScreen(QWidget *parent = nullptr);

    // The part shown now: a spinner, a ShowMuqaddimaWidget or a ShowTaqrizWidget.
    QWidget *content() const { return _content; }

private:
    void render();

    MuqaddimaTaqrizBloc *_bloc;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    int _shownKind = -1;
};
