#pragma once

#include "db/hive/hive_hadith.h"

#include <QList>
#include <QString>

#include <optional>

// How the commands read the search index: the box files of a folder as they are (read-only, no
// lock), a missing box file reading as an empty box and a damaged tail left out as the reader
// would cut it off.
//
// The records of box boxName in folder in key order, as HiveService::getHiveHadiths lists them
// (an empty list when the box holds anything but hadiths); none, with the reason in error, when
// the file cannot be read.
std::optional<QList<HiveHadith>> readHadithBox(const QString &folder, const QString &boxName,
                                               QString *error);
