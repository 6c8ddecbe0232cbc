#pragma once

#include "data/models/hadith_model.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HadithCards;
class HadithNoteEditor;
class HadithNotes;
class QTextDocument;

// The scrolling column of the hadith view: the baab's preface, then one card per hadith, or the
// empty-baab message. A lazily laid-out list (LazyItemList) of HadithCards items that follows
// the text sizes, the script, the theme and the design size.
class HadithListArea : public LazyItemList {
    Q_OBJECT
public:
    explicit HadithListArea(QWidget *parent = nullptr);
    ~HadithListArea() override;

    // Replaces the whole column and scrolls to its top. prefaceHtml empty: no preface box.
    void setContent(QString prefaceHtml, QList<HadithModel> hadiths,
                    std::optional<QString> highlight);
    // Decides the look of each bookmark button; asked at every paint.
    void setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked);

    // The notes the cards show and the editor changes (not owned; null: no notes, no button).
    void setNotes(HadithNotes *notes);
    HadithNotes *notes() const { return _notes; }
    // Opens the note editor under the card (closing one open elsewhere) with the card's note.
    void openNoteEditor(int card);
    void closeNoteEditor();
    // The card whose editor is open, -1 for none; the editor (hidden when none is open).
    int noteEditorCard() const;
    HadithNoteEditor *noteEditor() const { return _editor; }
    QTextDocument *noteDocument(int index);
    QRect noteButtonRect(int index);
    QRect noteEditorRect();

    int cardCount() const;
    bool hasPreface() const;
    // The empty-baab message in the interface script, or "" when there are hadiths.
    QString emptyMessage() const;

    // The card's documents as they are painted now (laid out on demand).
    QTextDocument *arabicDocument(int index);
    QTextDocument *uzbekDocument(int index);
    QTextDocument *prefaceDocument();
    // The Uzbek HTML the card renders: the interface script, the search underlined.
    QString uzbekHtml(int index);
    // The bookmark label the card shows now.
    QString bookmarkLabel(int index) const;

    // Geometry in viewport coordinates, for the current scroll position.
    QRect cardRect(int index);
    QRect bookmarkButtonRect(int index);
    void scrollToCard(int index);
    // The card under a viewport point, or -1; the card at the top of the view, or -1 for none.
    int cardAt(QPoint viewportPos) const;
    int topCard() const;
    // Painted over each card (see HadithCards::setCardDecoration).
    void setCardDecoration(std::function<void(QPainter &, int card, const QRectF &box)> decorate);

Q_SIGNALS:
    void bookmarkClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placeEditor();
    void applyDesignSize();
    void settingsChanged();

    std::unique_ptr<HadithCards> _cards;
    HadithNotes *_notes = nullptr;
    HadithNoteEditor *_editor = nullptr;
};
