#pragma once

#include "app_root.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "engine/asset_loader.h"
#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QTest>
#include <QWidget>

#include <memory>

// What the screens of a widget test need: the fonts, the registry of long-lived machines (for the
// script), the theme and the design size.
class UiFixture {
public:
    UiFixture() {
        fonts::registerAssetFonts();
        provideLongLivedBlocs(_registry);
        _registry.makeCurrent();
        ScreenUtil::instance().setSize(QSizeF(1440, 900));
    }

    BlocRegistry &registry() { return _registry; }

    void setScript(Transliteration script) {
        dusar::waitFor(_registry.get<LanguageCubit>()->setTransliteration(script));
    }
    void setTheme(ThemeMode mode) { dusar::waitFor(myTheme().toggleTheme(mode)); }

    // The four looks a screen is checked in, as a data table with the columns "dark" (bool) and
    // "script" (Transliteration); applyLook() sets the current row's look and names it for files.
    static void addLookRows() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Transliteration>("script");
        QTest::newRow("light latin") << false << Transliteration::latin;
        QTest::newRow("dark latin") << true << Transliteration::latin;
        QTest::newRow("light cyrillic") << false << Transliteration::cyrillic;
        QTest::newRow("dark cyrillic") << true << Transliteration::cyrillic;
    }
    QString applyLook() {
        QFETCH(bool, dark);
        QFETCH(Transliteration, script);
        setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        setScript(script);
        return QStringLiteral("%1_%2").arg(dark ? "dark" : "light",
                                           script == Transliteration::latin ? "latin" : "cyrillic");
    }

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
