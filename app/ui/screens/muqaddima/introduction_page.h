#pragma once

#include "ui/screens/muqaddima/muqaddima_panes.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <variant>

class BlocBase;
class CircularProgress;
class QLabel;
class QPainter;
class QStackedLayout;
class QVBoxLayout;

// What the introduction and review pages share: a stack of the centred message, the spinner and
// the panel holding the entry list and the selected entry's text; the selected entry, which
// falls back to the first when the list no longer reaches it; drawing anew on a theme or script
// change, rendering again on a state change or a new screen size.
class IntroductionPage : public QWidget {
    Q_OBJECT
public:
    int selectedIndex() const { return _selectedIndex; }

    // Renders and asks the page's machine to read again; each page says in which order.
    virtual void redraw() = 0;

    // What is shown: the centred message, the spinner or the panel.
    QWidget *currentView() const;
    QLabel *message() const { return _message; }
    CircularProgress *spinner() const { return _spinner; }
    QWidget *panel() const { return _panel; }
    MuqaddimaPanes *panes() const { return _panes; }

protected:
    explicit IntroductionPage(QWidget *parent);

    // Creates the message, the spinner and the panel as the pages of a stack in host, and
    // returns the panel's column, still empty, for the page's own header.
    QVBoxLayout *buildStack(QWidget *host);
    // Creates the panes below what the panel's column holds so far.
    void addPanes(int stretch);
    // Connects the page to bloc, the theme, the screen size and the script, then draws it.
    // Called once the page's widgets exist.
    void start(BlocBase *bloc);

    virtual void render() = 0;

    void selectEntry(int index);

    // Renders now; the read of Event starts after this drawing, as the first load does after
    // the first frame. It is sent even if the page goes away meanwhile.
    template <typename Event, typename Machine> void renderThenRead(Machine *bloc) {
        render();
        QTimer::singleShot(0, bloc, [bloc] { bloc->add(Event{}); });
    }

    // The message's and the spinner's looks from the theme.
    void styleStack();
    // For every state but Loaded, shows Error's message, initialText for Initial, or else the
    // spinner (also for Initial when initialText is null); returns the Loaded state, if held.
    template <typename Initial, typename Loaded, typename Error, typename State>
    const Loaded *showUnlessLoaded(const State &state, const QString &initialText) {
        if (const auto *error = std::get_if<Error>(&state)) {
            // Diagnostic: shown as it was produced.
            showMessage(error->message);
            return nullptr;
        }
        if (const auto *loaded = std::get_if<Loaded>(&state))
            return loaded;
        if (std::holds_alternative<Initial>(state) && !initialText.isNull())
            showMessage(initialText);
        else
            showSpinner();
        return nullptr;
    }
    void showMessage(const QString &text);
    void showSpinner();
    void showPanel();

    // Keeps the selection within a list of count entries.
    void clampSelection(qsizetype count);
    // The panel's margins, and spacing between its rows when not negative.
    void layOutPanel(int spacing = -1);
    // The large heading above the panes.
    static void styleHeading(QLabel *heading, const QString &text);
    // The entry list's fonts, with the selected entry's colour and the others'.
    static MuqaddimaPanes::TitleLook titleLook(const QColor &selected, const QColor &other);
    // Shows titles with the selected one marked, html in the body style followed by extraRules,
    // and the panel.
    void showEntries(const QStringList &titles, const MuqaddimaPanes::TitleLook &look,
                     const QString &html, const QString &extraRules = QString());

    // The panel's rounded box in the scaffold colour, while the panel is shown.
    void paintPanel(QPainter &painter);
    // Paints the panel's box alone.
    void paintEvent(QPaintEvent *event) override;

private:
    QStackedLayout *_stack = nullptr;
    QLabel *_message = nullptr;
    CircularProgress *_spinner = nullptr;
    QWidget *_panel = nullptr;
    MuqaddimaPanes *_panes = nullptr;
    int _selectedIndex = 0;
};
