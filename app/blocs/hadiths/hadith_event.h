#pragma once

#include <QtGlobal>

#include <variant>

struct GetAllHadiths {
    bool operator==(const GetAllHadiths &) const = default;
};
// The hadiths of one baab: bookId is the kitaab's id, chapterId the baab's id.
struct GetHadithsByChapter {
    qint64 bookId = 0;
    qint64 chapterId = 0;
    bool operator==(const GetHadithsByChapter &) const = default;
};

using HadithEvent = std::variant<GetAllHadiths, GetHadithsByChapter>;
