// make-volume: writes a sample volume database (see tools/sample_volume/sample_volume.h).
#include "cli_command.h"
#include "sample_volume.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

constexpr const char *kUsage = "--out FILE --seed N [--kitaabs K] [--hadiths H]";

int runMakeVolume(const QStringList &arguments) {
    QTextStream err(stderr);
    // Returns the exit code 2, so that a bad argument can be refused in one return statement. Code
    // 1 is left for a failed generateVolume.
    const auto bad = [&](const QString &reason) {
        err << "make-volume: " << reason << "\nusage: dusarkalvora-cli make-volume " << kUsage
            << '\n';
        return 2;
    };
    // Qt's number parsing would also take a sign or surrounding spaces; this refuses "+5" and "-1"
    // beforehand. Twenty digits is the length of the largest 64-bit value, 18446744073709551615; a
    // larger number of twenty digits passes here but fails in toULongLong.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));

    QString out;
    bool haveSeed = false;
    VolumeOptions options;
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // Accepts "--seed=7" as well as "--seed 7". Only the first "=" splits, so "--out=a=b.db"
        // names the file a=b.db.
        if (name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return bad(QStringLiteral("%1 needs a value").arg(name));
        }
        // Compared after the split, so "--seed 1 --seed=2" is caught as a repeat.
        if (seen.contains(name))
            return bad(QStringLiteral("%1 given twice").arg(name));
        seen.append(name);

        // Stays false when the digits pattern does not match, since the conversion is then
        // skipped; the placeholder number is thus refused along with it.
        bool ok = false;
        if (name == QLatin1String("--out")) {
            if (value.isEmpty())
                return bad(QStringLiteral("--out needs a file name"));
            out = value;
        } else if (name == QLatin1String("--seed")) {
            const quint64 seed =
                digits.match(value).hasMatch() ? value.toULongLong(&ok) : quint64(0);
            if (!ok)
                return bad(QStringLiteral("--seed must be a whole number, not \"%1\"").arg(value));
            options.seed = seed;
            haveSeed = true;
        } else if (name == QLatin1String("--kitaabs")) {
            const int kitaabs = digits.match(value).hasMatch() ? value.toInt(&ok) : 0;
            if (!ok || kitaabs < 1 || kitaabs > kMaxVolumeKitaabs)
                return bad(QStringLiteral("--kitaabs must be 1 to %1").arg(kMaxVolumeKitaabs));
            options.kitaabs = kitaabs;
        } else if (name == QLatin1String("--hadiths")) {
            // Unlike the kitaabs, zero hadiths are allowed.
            const int hadiths = digits.match(value).hasMatch() ? value.toInt(&ok) : -1;
            if (!ok || hadiths < 0 || hadiths > kMaxVolumeHadiths)
                return bad(QStringLiteral("--hadiths must be 0 to %1").arg(kMaxVolumeHadiths));
            options.hadiths = hadiths;
        } else {
            return bad(QStringLiteral("unknown option %1").arg(name));
        }
    }
    // Checked after the loop because the options may come in any order.
    if (out.isEmpty())
        return bad(QStringLiteral("--out is required"));
    // Needs its own flag because 0 is a valid seed.
    if (!haveSeed)
        return bad(QStringLiteral("--seed is required"));

    QString error;
    VolumeSummary summary;
    if (!generateVolume(out, options, &error, &summary)) {
        err << "make-volume: " << error << '\n';
        return 1;
    }
    // The summary goes to standard error. Megabytes are decimal with one digit after the point:
    // 2345678 bytes print as 2.3 MB.
    err << QStringLiteral("make-volume: %1: %2 kitaabs, %3 baabs (largest %4 hadiths), %5 "
                          "hadiths, %6 introduction sections, %7 MB of text\n")
               .arg(out)
               .arg(summary.kitaabs)
               .arg(summary.baabs)
               .arg(summary.largestBaab)
               .arg(summary.hadiths)
               .arg(summary.muqaddimaSections)
               .arg(double(summary.textBytes) / 1e6, 0, 'f', 1);
    return 0;
}

const CliCommand makeVolume({QStringLiteral("make-volume")}, QString::fromLatin1(kUsage),
                            runMakeVolume);

} // namespace
