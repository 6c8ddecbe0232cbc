#include "ui/screens/muqaddima/muqaddima_screen.h"

#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/muqaddima/show_muqaddima_widget.h"
#include "ui/screens/muqaddima/show_taqriz_widget.h"
#include "ui/widgets/circular_progress.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QVBoxLayout>

namespace {
class CentredSpinner : public QWidget {
public:
    explicit CentredSpinner(QWidget *parent) : QWidget(parent) {
        auto *layout = new QVBoxLayout(this);
        auto *spinner = new CircularProgress(this);
        spinner->setColor(kAccentOrange);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    }
};
} // namespace

MuqaddimaScreen::MuqaddimaScreen(QWidget *parent)
    : QWidget(parent), _bloc(BlocRegistry::current()->get<MuqaddimaTaqrizBloc>()) {
    _layout = new QVBoxLayout(this);
    connect(_bloc, &BlocBase::stateChanged, this, &MuqaddimaScreen::render);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        _layout->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    });
    _layout->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    // A new page starts on the introduction, whatever the machine showed last time.
    _bloc->add(ShowMuqaddimaEvent{});
    if (!_content)
        render();
}

void MuqaddimaScreen::render() {
    const MuqaddimaTaqrizState &state = _bloc->state();
    const int kind = int(state.index());
    // The same part again keeps its selection; the other part starts afresh. Either way the
    // shown part draws anew, which reads its texts again.
    if (kind == _shownKind && _content) {
        if (auto *muqaddima = qobject_cast<ShowMuqaddimaWidget *>(_content))
            muqaddima->redraw();
        else if (auto *taqriz = qobject_cast<ShowTaqrizWidget *>(_content))
            taqriz->redraw();
        return;
    }
    QWidget *next = nullptr;
    if (std::holds_alternative<ShowMuqaddimaState>(state))
        next = new ShowMuqaddimaWidget(this);
    else if (std::holds_alternative<ShowTaqrizState>(state))
        next = new ShowTaqrizWidget(this);
    else
        next = new CentredSpinner(this);
    if (_content) {
        // This may run inside a click on the part being replaced. The layout hands back the old
        // part's item: it is ours to free.
        delete _layout->replaceWidget(_content, next);
        _content->hide();
        _content->deleteLater();
    } else {
        _layout->addWidget(next);
    }
    _content = next;
    _shownKind = kind;
}
