// The account forms' validators on tables of cases.
#include "support/test_env.h"

#include "utils/app_localization.h"
#include "utils/extensions/validators.h"

#include <QTest>

// Qt Test runs the slot ending in _data first, then the slot of the same name once for each row.
// The two names must stay paired, and QFETCH finds a column by its name and type, so a renamed
// column has to be changed in both slots.
class TestValidators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isValidEmail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ali.vali@mail.uz" << true;
        QTest::newRow("plus and percent") << "a+b%c_d-e@sub.mail.com" << true;
        QTest::newRow("upper case") << "ALI@MAIL.UZ" << true;
        // Two letters are the shortest final label that passes; the next row, with one letter,
        // marks the other side of the limit.
        QTest::newRow("domain ends in a dot and two letters") << "ali@mail.co" << true;
        QTest::newRow("one letter at the end") << "ali@mail.c" << false;
        QTest::newRow("no dot in the domain") << "ali@mailuz" << false;
        QTest::newRow("digits at the end") << "ali@mail.12" << false;
        QTest::newRow("no local part") << "@mail.uz" << false;
        QTest::newRow("two at-signs") << "a@b@mail.uz" << false;
        QTest::newRow("blank inside") << "ali vali@mail.uz" << false;
        QTest::newRow("Cyrillic local part") << QString::fromUtf8("али@mail.uz") << false;
        // In Perl-style patterns a dollar sign also matches just before a final line feed. This
        // row holds only if the check covers the text to its very end.
        QTest::newRow("line break at the end") << "ali@mail.uz\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidEmail() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Validators::isValidEmail(text), valid);
    }

    void isValidPhoneNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The closing parenthesis may be followed by a blank, although two dashes in a row are
        // refused further down.
        QTest::newRow("plus, country, area in parentheses, blanks")
            << "+998 (71) 200 45 45" << true;
        QTest::newRow("twelve digits") << "998901234567" << true;
        QTest::newRow("with plus") << "+998901234567" << true;
        QTest::newRow("dashes") << "+998-90-123-4567" << true;
        QTest::newRow("dots") << "90.123.45.67" << true;
        // The digit count is tested on both sides of its limits: 3 and 24 digits pass, 2 and 25
        // fail.
        QTest::newRow("three digits") << "123" << true;
        QTest::newRow("two digits") << "12" << false;
        QTest::newRow("24 digits") << QString(24, '7') << true;
        QTest::newRow("25 digits") << QString(25, '7') << false;
        QTest::newRow("letters") << "+998 90 abc" << false;
        // Separators alone are no number: the text needs digits as well.
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("two separators") << "90--123" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("line break at the end") << "901234567\n" << false;
    }
    void isValidPhoneNumber() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Validators::isValidPhoneNumber(text), valid);
    }

    void validateInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("domain without dot and two letters") << "ali@mail" << false;
        QTest::newRow("domain ends in dot and two letters") << "ali@mail.uz" << true;
        QTest::newRow("telephone in groups") << "+998 (71) 200 45 45" << true;
        QTest::newRow("25 digits") << QString(25, '1') << false;
        // Without the at-sign these would be twelve digits, which pass as a telephone number. With
        // it the text is judged as an address, and its domain has no dot and no letters.
        QTest::newRow("telephone with @ is an address") << "998@901234567" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validateInput() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QString> error = Validators::validateInput(text);
        // The validator returns a message on failure and nothing on success, so the valid column
        // is compared with the absence of a value.
        QCOMPARE(!error.has_value(), valid);
        // The message is the same whether the text looked like an address or a telephone number.
        // It is read only when present, as an empty optional must not be dereferenced.
        if (error)
            QCOMPARE(*error, trKey("toast.invalidUsername"));
    }

    void isEmail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("email");
        QTest::newRow("plain") << "ali@mail.uz" << true;
        QTest::newRow("capitals") << "ALI.VALI@MAIL.UZ" << true;
        QTest::newRow("twelve-digit telephone") << "998901234567" << false;
        QTest::newRow("final label ends with a digit") << "ali@mail.uz1" << false;
        QTest::newRow("final label begins with a digit") << "ali@mail.1uz" << false;
        // This check is looser than isValidEmail, which refuses a final label of one letter.
        QTest::newRow("final label a single letter") << "ali@mail.u" << true;
        QTest::newRow("no dot in the domain") << "ali@localhost" << false;
        QTest::newRow("Cyrillic local part") << QString::fromUtf8("али@mail.uz") << true;
        QTest::newRow("Cyrillic domain") << QString::fromUtf8("ali@почта.уз") << true;
        QTest::newRow("special characters") << "a!#$%&'*+-/=?^_`{|}~@x.uz" << true;
        QTest::newRow("two dots in a row") << "a..b@x.uz" << false;
        QTest::newRow("leading dot") << ".a@x.uz" << false;
        QTest::newRow("quoted with blank") << "\"ali vali\"@x.uz" << true;
        // Without the C++ escapes the local part is "a\"b", where the backslash makes the inner
        // quote part of the text.
        QTest::newRow("quoted with escaped quote") << "\"a\\\"b\"@x.uz" << true;
        // A line break within quotes counts as folding only when a blank follows the CR LF. The
        // next row drops that blank and is refused.
        QTest::newRow("quoted with folding white space") << "\"a\r\n b\"@x.uz" << true;
        QTest::newRow("quoted with bare CR LF") << "\"a\r\nb\"@x.uz" << false;
        // Here the backslash escapes the second quote, so the quoted part is never closed before
        // the at-sign.
        QTest::newRow("quoted with a bare backslash at the end") << "\"a\\\"@x.uz" << false;
        QTest::newRow("quoted with an unescaped quote") << "\"a\"b\"@x.uz" << false;
        // Dashes, underscores and tildes may stand inside a label but a dash may not end it, as
        // the next row shows.
        QTest::newRow("label with inner dash and tilde") << "a@m-a_i~l.uz" << true;
        QTest::newRow("label ending with a dash") << "a@mail-.uz" << false;
        QTest::newRow("outside the extended ranges") << QString::fromUtf8("a@x.u\uFDD0z") << false;
        QTest::newRow("line break at the end") << "ali@mail.uz\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isEmail() {
        QFETCH(QString, text);
        QFETCH(bool, email);
        QCOMPARE(Validators::isEmail(text), email);
    }

    // The same address in the two checks: only isEmail takes letters beyond ASCII.
    void cyrillicLocalPartDiffers() {
        const QString address = QString::fromUtf8("фойдаланувчи@mail.uz");
        QVERIFY(!Validators::isValidEmail(address));
        QVERIFY(Validators::isEmail(address));
    }
};

DUSAR_TEST_MAIN(TestValidators, QCoreApplication)
#include "test_validators.moc"
