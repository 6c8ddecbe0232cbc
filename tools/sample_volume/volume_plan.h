#pragma once

#include "sample_rng.h"

#include <vector>

// The tree of a sample volume, drawn before any text: which kitaab each baab and hadith belongs
// to and how many hadiths each baab holds.
namespace sample_volume {

struct BaabPlan {
    int kitaab = 0;
    int number = 0;
    int size = 0;
};
struct HadithPlan {
    int kitaab = 0;
    int baab = -1; // -1: the hadith belongs to its kitaab directly
    bool withoutKitaab = false;
};
struct VolumePlan {
    std::vector<BaabPlan> baabs;
    std::vector<HadithPlan> hadiths;
    int largestBaab = 0;
};

// The second kitaab (of three or more) has no baabs at all, only direct hadiths and an
// introduction; the first has a few direct hadiths before its baabs; one kitaab holds a baab of
// about 4% of the volume (300 hadiths in a full one).
inline constexpr int kNoBaabKitaab = 1;

// The plan of a volume of kitaabs kitaabs and hadiths hadiths.
VolumePlan planVolume(Rng &rng, int kitaabs, int hadiths);

} // namespace sample_volume
