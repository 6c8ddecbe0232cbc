/*
 * Builds the note's text field with its two buttons and turns their clicks into signals. The text
 * lives in the field alone: setText fills it, the save button sends it out, and whoever receives
 * the signals decides when to hide the editor, since neither button does so here. Whatever depends
 * on theme, design size or interface script is set in restyle, which runs once at the end of
 * construction and again on each of those changes.
 */
#include "ui/screens/hadith/hadith_note_editor.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HadithNoteEditor::HadithNoteEditor(QWidget *parent)
    : QWidget(parent), _edit(new QPlainTextEdit(this)), _save(new QPushButton(this)),
      _cancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("noteEditor"));
    setAttribute(Qt::WA_StyledBackground, true);
    _edit->setObjectName(QStringLiteral("noteText"));
    // Tab moves on to the buttons instead of typing a tab character, so the keyboard can leave the
    // field.
    _edit->setTabChangesFocus(true);
    _edit->setUndoRedoEnabled(true);
    _save->setObjectName(QStringLiteral("noteSave"));
    _cancel->setObjectName(QStringLiteral("noteCancel"));
    for (QPushButton *button : {_save, _cancel})
        button->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->addWidget(_edit, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(_cancel);
    row->addWidget(_save);
    column->addLayout(row);
    connect(_save, &QPushButton::clicked, this, [this] { Q_EMIT saved(text()); });
    connect(_cancel, &QPushButton::clicked, this, &HadithNoteEditor::cancelled);
    connect(&myTheme(), &CustomTheme::changed, this, &HadithNoteEditor::restyle);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &HadithNoteEditor::restyle);
    onInterfaceTextChanged(this, [this] { restyle(); });
    restyle();
}

void HadithNoteEditor::setText(const QString &text) {
    // Setting plain text also clears the undo history, so undo cannot bring back the note of
    // another card.
    _edit->setPlainText(text);
    _edit->moveCursor(QTextCursor::End);
}

QString HadithNoteEditor::text() const {
    return _edit->toPlainText();
}

int HadithNoteEditor::preferredHeight() {
    // The text field, the button row and three gaps of 8: above, between and below. At a scale of
    // 1 that is 96 + 40 + 24 = 160. The button height and the gaps must match those set in
    // restyle, or the reserved room and the layout drift apart.
    return du::hi(96) + std::max(28, du::hi(40)) + 3 * du::hi(8);
}

void HadithNoteEditor::restyle() {
    const AppTheme &theme = myTheme().theme();
    const QString text = theme.text.titleMedium.color.name();
    layout()->setContentsMargins(du::wi(12), du::hi(8), du::wi(12), du::hi(8));
    layout()->setSpacing(du::hi(8));
    // Each arg call fills the lowest numbers still open, so the calls must stay in the order of
    // the places. The rule for the save button wins over the general button rule because it
    // selects by object name.
    setStyleSheet(
        QStringLiteral("#noteEditor { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "#noteText { background: %4; color: %5; border: none; }"
                       "QPushButton { color: %5; background: transparent; border: 1px solid %2; "
                       "border-radius: 6px; padding: 4px 14px; }"
                       "#noteSave { background: %2; color: white; }")
            .arg(theme.scaffoldBackground.name(), kAccentOrange.name())
            .arg(du::ri(12))
            .arg(theme.surface.name(), text));
    _edit->setFont(fonts::interfaceFont(du::sp(16)));
    _edit->setPlaceholderText(t(QStringLiteral("Hadisga izoh yozing")));
    for (QPushButton *button : {_save, _cancel}) {
        button->setFont(fonts::interfaceFont(du::sp(14), fonts::medium));
        button->setFixedHeight(std::max(28, du::hi(40)));
    }
    _save->setText(t(QStringLiteral("Saqlash")));
    _cancel->setText(t(QStringLiteral("Yopish")));
    a11y::setName(_edit, QStringLiteral("Izoh"));
}
