#pragma once

#include <QObject>

#include <functional>

class HadithCardFocus;
class HadithView;
class QKeyEvent;
class QMenu;

// The reading keys of a hadith view, and the cards' context menu.
//
// Up/Down (and Tab/Shift+Tab, which leave the list past its first or last card) move the focused
// card; PageUp/PageDown scroll a page (the card then at the top takes the focus); Home/End go to
// the first/last card; Ctrl+C copies the focused card as plain text and Ctrl+Shift+C as a
// picture; Ctrl+D toggles its bookmark; Ctrl+E opens its note editor; Ctrl+P writes the baab as
// PDF; Ctrl+Plus/Ctrl+Minus change the Uzbek text size by one slider step within its range;
// Ctrl+Left/Right step to the previous/next baab where the view has steps (the overlay).
class HadithViewKeys : public QObject {
    Q_OBJECT
public:
    HadithViewKeys(HadithView *view, HadithCardFocus *focus);

    void setBaabSteps(std::function<void()> previous, std::function<void()> next);
    // The context menu of a card: "Nusxa olish", "Rasm sifatida saqlash", "Rasmni nusxalash".
    // Owned by the caller.
    QMenu *cardMenu(int card, QWidget *parent);
    // Whether the key was one of the reading keys (and was acted on).
    bool handleKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isReadingKey(const QKeyEvent *event) const;
    void changeUzbekSize(int steps);

    HadithView *_view;
    HadithCardFocus *_focus;
    std::function<void()> _previous;
    std::function<void()> _next;
};
