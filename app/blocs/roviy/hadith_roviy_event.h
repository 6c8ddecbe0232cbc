#pragma once

#include <cstdint>
#include <variant>

// Loads the hadiths of the narrator with this id.
struct GetRoviyHadithsByIdEvents {
    std::int64_t id = 0;
    bool operator==(const GetRoviyHadithsByIdEvents &) const = default;
};

using HadithRoviyEvent = std::variant<GetRoviyHadithsByIdEvents>;
