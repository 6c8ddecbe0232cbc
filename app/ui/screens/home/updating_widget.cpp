/*
 * Offers a button to the download page while the bloc's state reports an update. The constructor
 * connects the state to visibility, draws once from the initial state and only then starts the
 * check; later state changes show or hide the whole widget. The data source can be passed in, or
 * is built over the application's repository.
 */
#include "ui/screens/home/updating_widget.h"

#include "data/di/locator.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "engine/link_opener.h"
#include "engine/plugin_registry.h"
#include "ui/widgets/app_button.h"
#include "updater/updater_bloc.h"
#include "updater/updater_datasource.h"
#include "utils/interface_text.h"
#include "utils/network/network_settings.h"
#include "utils/scale/screen_util.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace {
// Prefers the repository registered in the locator; without one, a new repository is made over the
// shared Singleton.
std::shared_ptr<UpdaterDatasource> siteDatasource() {
    std::shared_ptr<MainRepository> repository =
        di().isRegistered<MainRepository>()
            ? di().get<MainRepository>()
            : std::make_shared<MainRepository>(Singleton::instance());
    return std::make_shared<UpdaterDatasourceImpl>(std::move(repository));
}

void openPage(const QUrl &url) {
    auto *opener = dusar::engine::PluginRegistry::current().service<dusar::engine::LinkOpener>(
        dusar::engine::kLinkOpenerPlugin);
    // The result of the launch is not looked at.
    if (opener)
        opener->open(url);
    else
        QDesktopServices::openUrl(url);
}
} // namespace

UpdatingWidget::UpdatingWidget(QWidget *parent) : UpdatingWidget(siteDatasource(), parent) {}

UpdatingWidget::UpdatingWidget(std::shared_ptr<UpdaterDatasource> datasource, QWidget *parent)
    : QWidget(parent), _bloc(new UpdaterBloc(std::move(datasource), this)) {
    setObjectName(QStringLiteral("updatingWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _button = new AppButton(
        QString(), [] { openPage(downloadPage()); }, this);
    _button->setObjectName(QStringLiteral("updateButton"));
    column->addWidget(_button);
    connect(_bloc, &BlocBase::stateChanged, this, &UpdatingWidget::_render);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &UpdatingWidget::_restyle);
    onInterfaceTextChanged(this, [this] { _restyle(); });
    _restyle();
    _render();
    // Added last, so that the button exists and stateChanged is already connected when the check
    // reports.
    _bloc->add(UpdaterEvent::started{});
}

UpdatingWidget::~UpdatingWidget() = default;

// resolved() follows the rules for relative URLs, so a trailing slash in the site address matters:
// a base path of "/app/" gives "/app/download", while "/app" gives "/download".
QUrl UpdatingWidget::downloadPage() {
    return NetworkSettings::siteUrl().resolved(QUrl(QStringLiteral("download")));
}

// The gap above the button is a margin inside this widget, so it disappears together with the
// button when the widget is hidden.
void UpdatingWidget::_restyle() {
    layout()->setContentsMargins(0, du::hi(12), 0, 0);
    _button->setTitle(t(QStringLiteral("Dasturni yangilash")));
}

void UpdatingWidget::_render() {
    // Nothing at all while there is no newer version.
    setVisible(_bloc->state().hasUpdate);
}
