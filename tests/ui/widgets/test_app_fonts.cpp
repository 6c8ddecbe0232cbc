// Which face draws which characters of the interface font: Poppins for Latin, Montserrat at the
// same weight for the Cyrillic that Poppins lacks, MeQuran for Arabic.
#include "support/test_env.h"
#include "ui/widgets/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {
// The face that draws each character of text laid out in font, with its style name.
struct Face {
    // An empty face stands for a character that got no glyphs.
    QString family;
    QString style;
};
// Reads the faces from the glyph runs, because QFont::family() names only the family asked for,
// while a run has the font that was found for the character. Entry i of the result belongs to
// character i.
QList<Face> facesOf(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Only one line is created, so it is made wide enough for the whole text; characters wrapped
    // past it would have no glyph runs.
    line.setLineWidth(100000);
    layout.endLayout();
    QList<Face> faces;
    for (int i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        faces.append(runs.isEmpty() ? Face{}
                                    : Face{runs.first().rawFont().familyName(),
                                           runs.first().rawFont().styleName()});
    }
    return faces;
}

// The families that draw the letters of text, in order, each once per stretch (spaces, digits
// and punctuation may go to either face).
QStringList letterFamilies(const QString &text, const QFont &font) {
    // For «Юклаб олиш 365 Batafsil» this gives Montserrat, Poppins: the digits are skipped, and a
    // family is added only where it differs from the last one. A family that returns later in the
    // text is listed again.
    const QList<Face> faces = facesOf(text, font);
    QStringList families;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i).isLetter() && (families.isEmpty() || families.last() != faces[i].family))
            families << faces[i].family;
    return families;
}

// A sample of the interface in both scripts at the three weights, as an image to look at.
QImage sample(const QString &latin, const QString &cyrillic) {
    QImage image(900, 300, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill two samples could differ in their
    // background alone.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    int y = 40;
    for (const int weight : {fonts::regular, fonts::medium, fonts::semiBold}) {
        painter.setFont(fonts::interfaceFont(26, weight));
        painter.drawText(20, y, latin);
        painter.drawText(20, y + 40, cyrillic);
        y += 95;
    }
    return image;
}
} // namespace

// The font substitutions are state of the whole application: initTestCase() registers them, and a
// test that removes one has to put it back for the others.
class TestAppFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void facesDrawTheirScripts_data();
    void facesDrawTheirScripts();
    void cyrillicFollowsTheWeight_data();
    void cyrillicFollowsTheWeight();
    void registeringAgainAddsNothing();
    void withoutTheSubstituteCyrillicIsNotMontserrat();
};

void TestAppFonts::initTestCase() {
    QVERIFY(fonts::registerAssetFonts() > 0);
    QVERIFY2(QFontDatabase::families().contains("Poppins"), "Poppins not registered");
    QVERIFY2(QFontDatabase::families().contains("Montserrat"), "Montserrat not registered");
}

void TestAppFonts::facesDrawTheirScripts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("families");

    QTest::newRow("latin") << "Kitoblar, Dastur haqida" << QStringList{"Poppins"};
    // The mark in O‘ and G‘ is not a letter to isLetter(), so only the letters around it are
    // judged.
    QTest::newRow("latin with the o-breve and apostrophes")
        << QString::fromUtf8("O‘qish, G‘azal") << QStringList{"Poppins"};
    QTest::newRow("cyrillic") << QString::fromUtf8("Китоблар, Дастур ҳақида")
                              << QStringList{"Montserrat"};
    QTest::newRow("uzbek-only cyrillic letters")
        << QString::fromUtf8("ўқиш ғазал ҳадис Ўзбек Қ Ғ Ҳ") << QStringList{"Montserrat"};
    QTest::newRow("mixed, latin first") << QString::fromUtf8("Dusar kalvora — Дусар калвора")
                                        << QStringList{"Poppins", "Montserrat"};
    QTest::newRow("mixed, cyrillic first")
        << QString::fromUtf8("Юклаб олиш 365 Batafsil") << QStringList{"Montserrat", "Poppins"};
    QTest::newRow("russian letters of the old orthography")
        << QString::fromUtf8("Ёш, эъзоз, ЮЯ ёэюя") << QStringList{"Montserrat"};
}

void TestAppFonts::facesDrawTheirScripts() {
    QFETCH(QString, text);
    QFETCH(QStringList, families);
    for (const int weight : {fonts::regular, fonts::medium, fonts::semiBold}) {
        QCOMPARE(letterFamilies(text, fonts::interfaceFont(18, weight)), families);
    }
}

void TestAppFonts::cyrillicFollowsTheWeight_data() {
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("style");

    // The weight is cast because the type of a value has to match its column exactly; a plain
    // string literal is stored as a QString.
    QTest::newRow("regular") << int(fonts::regular) << "Regular";
    QTest::newRow("medium") << int(fonts::medium) << "Medium";
    QTest::newRow("semi-bold") << int(fonts::semiBold) << "SemiBold";
}

void TestAppFonts::cyrillicFollowsTheWeight() {
    QFETCH(int, weight);
    QFETCH(QString, style);
    const QString text = QString::fromUtf8("Kitob Китоб");
    const QList<Face> faces = facesOf(text, fonts::interfaceFont(18, weight));
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLetter())
            continue;
        // «Kitob» has indexes 0 to 4, the space 5 and «Китоб» 6 to 10. Both words must have the
        // same style, so a substitute drawn at another weight fails on the line below.
        QCOMPARE(faces[i].family, i < 5 ? QString("Poppins") : QString("Montserrat"));
        QCOMPARE(faces[i].style, style);
    }
}

void TestAppFonts::registeringAgainAddsNothing() {
    // Taken before the calls below, so a family or a substitute added a second time would show as
    // a difference.
    const QStringList families = QFontDatabase::families();
    const QStringList substitutes = QFont::substitutes("Poppins");
    const int files = fonts::registerAssetFonts();
    QCOMPARE(fonts::registerAssetFonts(), files);
    QCOMPARE(QFontDatabase::families(), families);
    QCOMPARE(QFont::substitutes("Poppins"), substitutes);
    QCOMPARE(substitutes.size(), 1);
    // QFont keeps substitute names in lower case, hence the comparison without regard to case.
    QVERIFY(substitutes.first().compare("Montserrat", Qt::CaseInsensitive) == 0);
    QCOMPARE(QFont::substitutes("MeQuran").size(), 1);
}

void TestAppFonts::withoutTheSubstituteCyrillicIsNotMontserrat() {
    // The substitution is what brings Montserrat in: without it the system's fallback draws
    // the Cyrillic (the look before), with it Montserrat does.
    const QString latin = QString::fromUtf8("Kitoblar · Yuklab olish · O‘qish · Dastur haqida");
    const QString cyrillic = QString::fromUtf8("Китоблар · Юклаб олиш · Ўқиш · Дастур ҳақида");
    const QImage with = sample(latin, cyrillic);
    QFont::removeSubstitutions("Poppins");
    const QStringList fallback = letterFamilies(cyrillic, fonts::interfaceFont(18));
    const QImage without = sample(latin, cyrillic);
    // Put back before the checks: a failed check returns from the test at once, and the
    // substitution would stay removed.
    fonts::registerAssetFonts();
    QVERIFY2(!fallback.contains("Montserrat"), qPrintable(fallback.join(", ")));
    QVERIFY(with != without);
    QCOMPARE(letterFamilies(cyrillic, fonts::interfaceFont(18)), QStringList{"Montserrat"});

    const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
    // Without the variable no pictures are written. save() does not create folders, hence
    // mkpath().
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        with.save(dir + "/fonts_cyrillic_montserrat.png");
        without.save(dir + "/fonts_cyrillic_system_fallback.png");
    }
}

// No widgets are used, so a QGuiApplication is enough.
DUSAR_TEST_MAIN(TestAppFonts, QGuiApplication)
#include "test_app_fonts.moc"
