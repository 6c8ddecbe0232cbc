/*
 * Presents one volume as a tile with cover, title, teaser and buttons, and turns taps into
 * navigation, downloads or deletion. What the buttons show is derived anew in _render() from two
 * sources: whether the volume's file exists and what the download bloc is doing; the tile keeps no
 * copy of either. Texts are cut to the room the layout gives them, so they are fitted again after
 * a resize, a style change or a change of language. The sign-in token is shared by the tiles and
 * read asynchronously; the coroutines check that the tile still exists before using it after a
 * wait.
 */
#include "ui/screens/books/book_item.h"

#include "ui/widgets/accessibility.h"

#include "blocs/books/volume_index.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/logging.h"
#include "data/repositories/singleton.h"
#include "ui/screens/books/book_cover.h"
#include "ui/screens/books/book_description_dialog.h"
#include "ui/screens/books/request_sign_in.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/reading_places.h"
#include "utils/settings/shared_pref.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
const QColor kTeaserGrey(0x6F, 0x79, 0x77);
const QColor kLinkBlue(0x2E, 0x90, 0xFA);
const QString kDeleteQuestion = QStringLiteral("Китоб файлини ўчирмоқчисиз?");
const QString kMoreLink = QStringLiteral("more");
const QString kContinueLink = QStringLiteral("continue");

// One token for all tiles, created on first use. It is empty until a _readToken() has finished,
// and while it is empty the main button and the continue link ask for sign-in.
QString &tokenShared() {
    static QString token;
    return token;
}

// The outlined square with the bin.
class DeleteBookButton : public QAbstractButton {
public:
    explicit DeleteBookButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        a11y::setName(this, QStringLiteral("O‘chirish"));
        // Makes Qt send the hover events that event() answers with a repaint; without them the
        // tint under the pointer would not follow it.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double border = std::max(1.0, du::w(1));
        // A pen draws half its width on each side of the path. Moving the path in by half the
        // border, 0.5 for a border of 1, keeps the whole stroke inside the widget.
        const QRectF box =
            QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, du::r(10), du::r(10));
        if (underMouse() || isDown())
            painter.fillPath(shape, QColor(0xFF, 0x98, 0x25, isDown() ? 40 : 20));
        painter.setPen(QPen(kAccentOrange, border));
        painter.drawPath(shape);
        const int side = du::wi(24);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           SvgIcon::render(QStringLiteral("assets/svg/trash2.svg"),
                                           QSize(side, side), std::nullopt, devicePixelRatioF()));
    }
    bool event(QEvent *event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};
} // namespace

// Keeps what stands before the first full stop: "One. Two." gives "One... ". A text without a stop
// is kept whole and still gets the dots, and an empty one gives the dots alone. _fitTeaser()
// relies on this exact four-character ending.
QString bookTeaser(const QString &description) {
    const qsizetype stop = description.indexOf(QLatin1Char('.'));
    return (stop < 0 ? description : description.left(stop)) + QStringLiteral("... ");
}

// Finds the longest fitting start by halving, which needs fits() to be monotonic: if a start fits,
// so does a shorter one. high is a length known not to fit; low is one that fits, or 0, which is
// not tried. With 8 characters of which 5 fit, the tries are 4 (fits), 6 (does not) and 5 (fits),
// and low ends at 5.
QString fitTeaserText(const QString &text, const std::function<bool(const QString &)> &fits) {
    if (fits(text))
        return text;
    qsizetype low = 0;
    qsizetype high = text.size();
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        if (fits(text.left(middle)))
            low = middle;
        else
            high = middle;
    }
    QString start = text.left(low);
    // The cut falls between words where it can, without a dangling comma or blank.
    if (low < text.size() && !text.at(low).isSpace()) {
        // "one two three" cut at 9 gives "one two t"; the next character is a letter, so the start
        // goes back to the blank at 7 and becomes "one two". A first word that is too long by
        // itself has no blank and stays cut inside.
        const qsizetype blank = start.lastIndexOf(QLatin1Char(' '));
        if (blank > 0)
            start.truncate(blank);
    }
    while (!start.isEmpty() &&
           (start.back().isSpace() || start.back() == QLatin1Char(',') ||
            start.back() == QLatin1Char(';') || start.back() == QLatin1Char(':')))
        start.chop(1);
    return start;
}

// Lays out the whole text to count its lines and notes where the last permitted one starts. If
// three lines start at 0, 12 and 25 and two are permitted, the first 12 characters stay and
// everything from 12 on is elided into one line. Text that fits, or input with no width, lines or
// characters, comes back unchanged.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines) {
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype lastStart = -1;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text this line takes, so it must be set before the next
        // createLine().
        line.setLineWidth(width);
        if (++lines == maxLines)
            lastStart = line.textStart();
    }
    layout.endLayout();
    if (lines <= maxLines)
        return text;
    // lastStart is valid here: more lines than maxLines were counted, so the line numbered
    // maxLines was passed.
    return text.left(lastStart) +
           QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

QString BookItem::sharedToken() {
    return tokenShared();
}

BookItem::BookItem(BookPayload payload, DownloadBloc *downloads,
                   DownloadedBooksBloc *downloadedBooks, QWidget *parent)
    : QWidget(parent), _payload(std::move(payload)), _downloads(downloads),
      _downloadedBooks(downloadedBooks) {
    setObjectName(QStringLiteral("book%1").arg(_payload.id));
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    _cover = new BookCover(_payload.image, this);
    row->addWidget(_cover);
    // This spacer must stay the second item of the row: _restyle() finds it with itemAt(1) and
    // gives it its scaled width.
    row->addSpacing(0); // 16 w
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("bookTitle"));
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    column->addWidget(_title);
    _titleGap = new QWidget(this);
    column->addWidget(_titleGap);
    _teaser = new QLabel(this);
    _teaser->setObjectName(QStringLiteral("bookTeaser"));
    _teaser->setWordWrap(true);
    _teaser->setTextFormat(Qt::RichText);
    // "Batafsil" is reached with Tab and opened with Enter as well.
    _teaser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _teaser->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label's own size hint is ignored, so a long teaser cannot stretch the tile. It gets the
    // height left over in the column, and _fitTeaser() cuts the text to that.
    _teaser->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(_teaser, 1);
    _buttonGap = new QWidget(this);
    column->addWidget(_buttonGap);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    _main = new BookMainButton(this);
    buttons->addWidget(_main, 1);
    _buttonSpace = new QWidget(this);
    buttons->addWidget(_buttonSpace);
    _delete = new DeleteBookButton(this);
    buttons->addWidget(_delete);
    column->addLayout(buttons);
    _continue = new QLabel(this);
    _continue->setObjectName(QStringLiteral("continueReading"));
    _continue->setTextFormat(Qt::RichText);
    _continue->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _continue->setCursor(Qt::PointingHandCursor);
    _continue->setAlignment(Qt::AlignCenter);
    _continue->hide();
    column->addWidget(_continue);
    row->addLayout(column, 1);

    // The labels get their size from the layout, later than the tile itself, so their own resize
    // events are what triggers the fitting.
    _title->installEventFilter(this);
    _teaser->installEventFilter(this);
    connect(_teaser, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == kMoreLink)
            openDescription();
    });
    connect(_continue, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == kContinueLink)
            tapContinue();
    });
    connect(_main, &BookMainButton::tapped, this, &BookItem::tapMain);
    // From the keyboard the button does what a click on its label does; while a download runs
    // that is the cancel icon's action.
    a11y::makeButton(_main, [button = _main] {
        if (button->look() == BookMainButton::Look::progress)
            Q_EMIT button->cancelTapped();
        else
            Q_EMIT button->tapped();
    });
    // The name is computed when asked for because it follows the look: during a download it is the
    // progress text, a comma and the cancel word, matching what the keyboard action then does.
    a11y::setName(_main, [button = _main] {
        return button->look() == BookMainButton::Look::progress
                   ? button->text() + QStringLiteral(", ") + t(QStringLiteral("Bekor qilish"))
                   : button->text();
    });
    connect(_main, &BookMainButton::cancelTapped, this, &BookItem::tapCancel);
    connect(_delete, &QAbstractButton::clicked, this, &BookItem::tapDelete);
    if (_downloads)
        connect(_downloads, &BlocBase::stateChanged, this, &BookItem::_onDownloadState);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &BookItem::_restyle);
    connect(&myTheme(), &CustomTheme::changed, this, &BookItem::_restyle);
    onInterfaceTextChanged(this, [this] { _retranslate(); });

    _restyle();
    _retranslate();
    _render();
    // Twice, as the tile is set up: at once, and once the token has been read. The second run
    // finds the box filled and leaves it.
    _loadToHive();
    // Runs _loadToHive() again when the read has ended, whether or not a token was found.
    _readToken();
}

QCoro::Task<> BookItem::_readToken() {
    QPointer<BookItem> self(this);
    QString token;
    try {
        token = co_await SharedPref::readText(QString::fromLatin1(SharedPref::kTokenKey));
    } catch (const std::exception &error) {
        qCWarning(dusarLog).noquote() << "the sign-in token could not be read:" << error.what();
    }
    // Stored before the check of self because the token belongs to all tiles: the read counts even
    // if this tile is gone. A failed read stores an empty token.
    tokenShared() = token;
    if (!self)
        co_return;
    _loadToHive();
}

// The signal is emitted after the wait, and only if the tile has outlived it.
QCoro::Task<> BookItem::_loadToHive() {
    QPointer<BookItem> self(this);
    co_await VolumeIndex::loadToHive(_payload.id, _downloadedBooks.data());
    if (self)
        Q_EMIT indexSettled();
}

// Called for each state of the shared bloc, including those of other volumes. The tile is rendered
// at once in every case; when its own download has succeeded, the index is loaded as well and the
// tile rendered a second time.
void BookItem::_onDownloadState() {
    if (!_downloads)
        return;
    if (const auto *success = std::get_if<DownloadSuccess>(&_downloads->state());
        success && success->id == _payload.id) {
        QPointer<BookItem> self(this);
        // The tile is passed as an argument, not captured: arguments live in the coroutine's
        // frame, while captures would vanish with the temporary lambda at the first suspension.
        [](QPointer<BookItem> tile) -> QCoro::Task<> {
            co_await VolumeIndex::loadToHive(tile->_payload.id, tile->_downloadedBooks.data());
            if (!tile)
                co_return;
            tile->_render();
            Q_EMIT tile->indexSettled();
        }(self);
    }
    _render();
}

// A running download of this volume comes before the file check; a download of another volume
// leaves this tile with its read or download look. The delete button and the space beside it go
// together, so the main button takes the full width when there is no file.
void BookItem::_render() {
    qCDebug(dusarLog).noquote() << _payload.title + QStringLiteral(": ") +
                                       QString::number(_payload.id);
    const bool exists = Singleton::volumeFileExists(_payload.id);
    const DownloadLoadInProgress *running =
        _downloads ? std::get_if<DownloadLoadInProgress>(&_downloads->state()) : nullptr;
    if (running && running->id == _payload.id)
        _main->setLook(BookMainButton::Look::progress, running->progress);
    else
        _main->setLook(exists ? BookMainButton::Look::read : BookMainButton::Look::download);
    _delete->setVisible(exists);
    _buttonSpace->setVisible(exists);
    _renderContinue();
}

// The link needs both the file and a stored reading place. Its text is rebuilt when shown, so it
// picks up the current language and colour.
void BookItem::_renderContinue() {
    const bool shown = Singleton::volumeFileExists(_payload.id) &&
                       ReadingPlaces::instance().place(_payload.id).has_value();
    if (shown) {
        _continue->setText(
            QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                .arg(kContinueLink, kAccentOrange.name(),
                     t(QStringLiteral("Davom ettirish")).toHtmlEscaped()));
    }
    _continue->setVisible(shown);
}

void BookItem::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Back from reading: the place may be new.
    _renderContinue();
}

void BookItem::_restyle() {
    auto *row = static_cast<QHBoxLayout *>(layout());
    const int padding = du::ri(16);
    row->setContentsMargins(padding, padding, padding, padding);
    // Changing a spacer does not tell the layout, so the row is invalidated at the end; without
    // that the old width could stay in use.
    row->itemAt(1)->spacerItem()->changeSize(du::wi(16), 0);
    const AppTheme &theme = myTheme().theme();
    _title->setFont(fonts::interfaceFont(du::sp(20), fonts::medium));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.text.headlineMedium.color.name()));
    _titleGap->setFixedHeight(du::hi(6));
    _teaser->setFont(fonts::interfaceFont(du::sp(15)));
    _teaser->setStyleSheet(QStringLiteral("color: %1;").arg(kTeaserGrey.name()));
    _buttonGap->setFixedHeight(du::hi(8));
    _continue->setFont(fonts::interfaceFont(du::sp(14), fonts::medium));
    _continue->setContentsMargins(0, du::hi(6), 0, 0);
    _buttonSpace->setFixedWidth(du::wi(6));
    // The icon, its padding on both sides and two pixels for the border: 24 + 2 * 8 + 2 = 42 with
    // scaling at 1.
    const int deleteSide = du::wi(24) + 2 * du::wi(8) + 2;
    _delete->setFixedSize(deleteSide, deleteSide);
    _main->restyle();
    // New fonts change how much text fits, so the texts are set and fitted again after the fonts
    // are in place.
    _retranslate();
    row->invalidate();
    update();
}

void BookItem::_retranslate() {
    // The full title goes in first, so that it is what shows when _fitTitle() returns early for
    // want of a width.
    _title->setText(t(_payload.title));
    _fitTitle();
    _fitTeaser();
    _main->update();
    _renderContinue();
}

void BookItem::_fitTitle() {
    // Starts from the full title, not from the label's text, which may already be cut; a wider
    // tile thus gets its words back.
    const QString full = t(_payload.title);
    const int width = _title->contentsRect().width();
    if (width <= 0)
        return;
    const QString shown = elideToLines(full, _title->font(), width, kTitleLines);
    // Setting a label's text can start a new layout, so an unchanged result is not set again. The
    // tooltip gives the full title only when the label does not.
    if (_title->text() != shown)
        _title->setText(shown);
    _title->setToolTip(shown == full ? QString() : full);
}

// Fits the teaser by trying candidates in the label itself, so that markup, font and link are
// measured as they will be drawn. Without a usable size the whole teaser is set and
// _teaserUnplaced remembers whether the label still waits for its place.
void BookItem::_fitTeaser() {
    // The description is the server's text: it is escaped, and only the link is markup.
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none; "
                                        "font-size: %3px;\">%4</a>")
                             .arg(kMoreLink, kLinkBlue.name())
                             .arg(qRound(du::sp(13)))
                             .arg(t(QStringLiteral("Batafsil")).toHtmlEscaped());
    const QString teaser = t(bookTeaser(_payload.description));
    const auto html = [&link](const QString &start) {
        return start.toHtmlEscaped() + QStringLiteral("... ") + link;
    };
    const QRect room = _teaser->contentsRect();
    // Until the tile's layout places the label it has only Qt's default size: a text fitted to
    // that would be fitted again as soon as the label is placed (each try lays the text out).
    _teaserUnplaced = !_teaser->testAttribute(Qt::WA_Resized);
    if (room.width() <= 0 || room.height() <= 0 || _teaserUnplaced) {
        _teaser->setText(teaser.toHtmlEscaped() + link);
        return;
    }
    // What is cut is the sentence, never the link after it.
    const QString sentence = teaser.endsWith(QStringLiteral("... ")) ? teaser.chopped(4) : teaser;
    const QString shown = fitTeaserText(sentence, [&](const QString &start) {
        _teaser->setText(html(start));
        return _teaser->heightForWidth(_teaser->width()) <= _teaser->height();
    });
    // Set once more because the label still holds the last candidate tried, which may be one that
    // did not fit.
    _teaser->setText(html(shown));
}

bool BookItem::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == _title)
            _fitTitle();
        else if (watched == _teaser)
            _fitTeaser();
    }
    // The event is passed on, so the labels still handle their own resize.
    return QWidget::eventFilter(watched, event);
}

void BookItem::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The cover keeps a book's proportions within the tile's height.
    const int coverHeight = std::max(0, height() - 2 * du::ri(16));
    // The width is 0.7 of the height: a tile 232 high with padding of 16 leaves 200, so the cover
    // is 140 by 200. The maximum with 0 above keeps a very low tile from giving a negative size.
    _cover->setFixedSize(qRound(coverHeight * 0.7), coverHeight);
    // The texts take the room the cover leaves before the tile is first drawn.
    layout()->activate();
    // A label placed at the very size it had before sees no resize of its own.
    if (_teaserUnplaced)
        _fitTeaser();
}

void BookItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), du::r(20), du::r(20));
    painter.fillPath(shape, myTheme().theme().surface);
}

// The order of the checks decides the action: no token leads to sign-in, an existing file opens
// the reader, and only then is a download considered.
void BookItem::tapMain() {
    if (tokenShared().isEmpty()) {
        requestSignIn(this);
        return;
    }
    if (Singleton::volumeFileExists(_payload.id)) {
        // The screen is created only when there is a navigator to take it.
        if (Navigator *navigator = navigationService().navigationKey)
            navigator->push(new BooksAndChapters(_payload), Navigator::Transition::slide);
        return;
    }
    // One download at a time: while any volume downloads the tap does nothing.
    if (_downloads && !std::holds_alternative<DownloadLoadInProgress>(_downloads->state()))
        _downloads->add(DownloadStarted{_payload.id});
}

void BookItem::tapContinue() {
    if (tokenShared().isEmpty()) {
        requestSignIn(this);
        return;
    }
    const std::optional<ReadingPlace> place = ReadingPlaces::instance().place(_payload.id);
    // The link may have been drawn before the place or the file went away, so both are checked
    // again; if either is missing, rendering the link anew hides it.
    if (!place || !Singleton::volumeFileExists(_payload.id)) {
        _renderContinue();
        return;
    }
    if (Navigator *navigator = navigationService().navigationKey) {
        auto *screen = new BooksAndChapters(_payload);
        navigator->push(screen, Navigator::Transition::slide);
        // The screen is pushed before it is told where to continue.
        screen->continueAt(*place);
    }
}

// The request names no volume. That suffices because the button offers cancelling only in its
// progress look, which _render() gives to the tile whose volume is downloading.
void BookItem::tapCancel() {
    if (_downloads)
        _downloads->add(CancelDownload{});
}

void BookItem::tapDelete() {
    const std::int64_t id = _payload.id;
    // The callback holds the id and guarded pointers instead of the tile, so it does not depend on
    // the tile still existing when the reader confirms. A bloc that is gone reads as null.
    QPointer<DownloadBloc> downloads = _downloads;
    QPointer<DownloadedBooksBloc> downloadedBooks = _downloadedBooks;
    showAppDialog(new ConfirmDialog(
        kDeleteQuestion,
        [id, downloads, downloadedBooks] {
            if (downloads)
                downloads->add(DeleteFile{id});
            VolumeIndex::emptyBox(id, downloadedBooks.data());
        },
        QStringLiteral("assets/svg/trash_thin.svg")));
}

void BookItem::openDescription() {
    // The dialog receives its own copy of the payload and does not refer back to the tile.
    showAppDialog(new BookDescriptionDialog(_payload));
}

// ---- BookMainButton

BookMainButton::BookMainButton(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainButton"));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    restyle();
}

void BookMainButton::restyle() {
    setFixedHeight(du::hi(56));
    update();
}

// An unchanged look and progress cause no repaint. The progress is kept within 0 to 100 (130
// becomes 100), and the accessible name is refreshed because it contains the percentage.
void BookMainButton::setLook(Look look, int progress) {
    if (look == _look && progress == _progress)
        return;
    _look = look;
    _progress = std::clamp(progress, 0, 100);
    a11y::refreshName(this);
    update();
}

QString BookMainButton::text() const {
    switch (_look) {
    case Look::read:
        return t(QStringLiteral("O‘qish"));
    case Look::progress:
        return t(QStringLiteral("Yuklanyapti: ")) + QString::number(_progress) + QLatin1Char('%');
    case Look::download:
        break;
    }
    return t(QStringLiteral("Yuklab olish"));
}

// Outside the progress look the rectangle is empty and contains no point, so the mouse handlers
// need no check of the look. Icon, gap and bar are centred as one block: with height 56 and
// scaling at 1, top is (56 - (20 + 16 + 2)) / 2 = 9, and with width 300 the icon starts at 300 -
// 12 - 20 = 268.
QRect BookMainButton::cancelRect() const {
    if (_look != Look::progress)
        return {};
    const int side = du::wi(20);
    const int top = (height() - (side + du::hi(16) + du::hi(2))) / 2;
    return {width() - du::wi(12) - side, top, side, side};
}

void BookMainButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), du::r(11), du::r(11));
    painter.fillPath(shape, kAccentOrange);
    painter.setPen(Qt::white);
    if (_look != Look::progress) {
        painter.setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const QRect cancel = cancelRect();
    const int inset = du::wi(12);
    painter.setFont(fonts::interfaceFont(du::sp(12), fonts::medium));
    // The text ends one inset before the icon: with the icon at 268 and an inset of 12 it is 244
    // wide and runs from 12 to 256.
    painter.drawText(QRect(inset, cancel.top(), cancel.left() - 2 * inset, cancel.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.drawPixmap(cancel.topLeft(),
                       SvgIcon::render(QStringLiteral("assets/svg/close-circle.svg"), cancel.size(),
                                       QColor(Qt::white), devicePixelRatioF()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For an icon at 9 with
    // height 20, the bar starts at 28 + 1 + 16 = 45 and ends at 47, leaving 9 below as above.
    const QRectF bar(inset, cancel.bottom() + 1 + du::h(16), width() - 2 * inset, du::h(2));
    QColor track(Qt::white);
    track.setAlphaF(0.4);
    painter.fillRect(bar, track);
    // Drawn over the pale track, which stays visible to the right of the filled part.
    painter.fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * barShare(), bar.height())),
                     Qt::white);
}

void BookMainButton::mousePressEvent(QMouseEvent *event) {
    // Remembers where the press began, because the release alone cannot tell a cancellation from a
    // tap.
    _pressedCancel = cancelRect().contains(event->position().toPoint());
    event->accept();
}

void BookMainButton::mouseMoveEvent(QMouseEvent *event) {
    setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

// Cancelling needs both press and release on the icon. A press on the icon released elsewhere in
// the box does nothing, while a press elsewhere counts as a tap even if it ends on the icon. If
// the download ends in between, cancelRect() is empty and a press on the icon has no effect.
void BookMainButton::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The cancel icon reacts only with the cancellation; the rest of the box with the tap.
    if (_pressedCancel && cancelRect().contains(event->position().toPoint()))
        Q_EMIT cancelTapped();
    else if (!_pressedCancel)
        Q_EMIT tapped();
    _pressedCancel = false;
}
