#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Keeps the rule that every downloaded volume's search index box is complete. Run at start-up,
// after the boxes are opened: a box whose volume file is present but which was filled from
// another file (the volume replaced), or does not hold one entry per hadith of the volume that a
// box key can hold (a fill cut short by a crash, a box set aside because it could not be read),
// is filled again from the volume. Boxes of volumes that are not downloaded are left
// as they are. Never fails: what cannot be done is written to the debug log.
namespace SearchIndexRecovery {

// The volume files are looked for in folder ("<id>.db").
QCoro::Task<> run(QString folder);
// The same in the documents folder.
QCoro::Task<> run();

} // namespace SearchIndexRecovery
