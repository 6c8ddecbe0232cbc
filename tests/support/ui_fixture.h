#pragma once

#include "app_root.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "engine/asset_loader.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

#include <memory>

// What the screens of a widget test need: the fonts, the registry of long-lived machines (for the
// script), the theme and the design size.
class UiFixture {
public:
    UiFixture() {
        const QDir fonts(dusar::engine::AssetLoader::path("assets/fonts"));
        for (const QString &file : fonts.entryList({"*.ttf"})) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
            if (file == "MeQuran.ttf")
                for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                    QFont::insertSubstitution("MeQuran", family);
        }
        provideLongLivedBlocs(_registry);
        _registry.makeCurrent();
        ScreenUtil::instance().setSize(QSizeF(1440, 900));
    }

    BlocRegistry &registry() { return _registry; }

    void setScript(Transliteration script) {
        dusar::waitFor(_registry.get<LanguageCubit>()->setTransliteration(script));
    }
    void setTheme(ThemeMode mode) { dusar::waitFor(myTheme().toggleTheme(mode)); }

    // Saves widget as <DUSAR_SCREENSHOT_DIR>/<name>.png when that variable is set.
    static void screenshot(QWidget *widget, const QString &name) {
        const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        widget->grab().save(dir + "/" + name + ".png");
    }

private:
    BlocRegistry _registry;
};
