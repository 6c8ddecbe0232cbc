/*
 * Shares the hadiths out over the kitaabs by random weight, then cuts each share into direct
 * hadiths and baabs. One oversized baab is set aside first and put into a single kitaab, and at
 * the end a few hadiths are marked as naming no kitaab. Both lists are in kitaab order, HadithPlan
 * refers to baabs by their position, and the hadiths add up to exactly the number asked for.
 */
#include "volume_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sample_volume {

namespace {

int baabSize(Rng &rng) {
    const int p = rng.below(100);
    if (p < 4)
        return 0;
    if (p < 55)
        return 1;
    if (p < 79)
        return rng.between(2, 3);
    if (p < 93)
        return rng.between(4, 10);
    if (p < 99)
        return rng.between(11, 40);
    return rng.between(41, 120);
}

// Never lands on kNoBaabKitaab (1), which has no baabs: 3 kitaabs give 2, 80 give 26, and fewer
// than three give 0.
int bigKitaabIndex(int kitaabs) {
    return kitaabs >= 3 ? std::max(2, kitaabs / 3) : 0;
}

} // namespace

VolumePlan planVolume(Rng &rng, int kitaabs, int hadiths) {
    VolumePlan plan;
    const int big = hadiths >= 50 ? hadiths * 4 / 100 : 0;
    const int bigKitaab = bigKitaabIndex(kitaabs);

    std::vector<std::int64_t> weights(static_cast<std::size_t>(kitaabs));
    std::int64_t total = 0;
    for (auto &weight : weights) {
        weight = 2 + rng.below(7) + (rng.percent(10) ? 12 : 0);
        total += weight;
    }
    const int shared = hadiths - big;
    std::vector<int> counts(static_cast<std::size_t>(kitaabs));
    int given = 0;
    for (int i = 0; i < kitaabs; ++i) {
        // Rounds down, so less than one hadith per kitaab is left over; the next loop hands the
        // rest out one by one from the first kitaab.
        counts[std::size_t(i)] = static_cast<int>(shared * weights[std::size_t(i)] / total);
        given += counts[std::size_t(i)];
    }
    for (int i = 0; given < shared; ++i, ++given)
        ++counts[std::size_t(i % kitaabs)];

    std::vector<int> eligibleForNull;
    for (int k = 0; k < kitaabs; ++k) {
        const int n = counts[std::size_t(k)];
        // In a kitaab with baabs, the n - 1 bound below keeps at least one hadith for them.
        int direct = 0;
        if (kitaabs >= 3 && k == kNoBaabKitaab)
            direct = n;
        else if (n >= 2 && (k == 0 || rng.percent(20)))
            direct = 1 + rng.below(std::min(4, n - 1));
        for (int i = 0; i < direct; ++i)
            plan.hadiths.push_back({k, -1, false});
        if (kitaabs >= 3 && k == kNoBaabKitaab)
            continue;

        std::vector<int> sizes;
        for (int left = n - direct; left > 0;) {
            // A size of 0 makes an empty baab and leaves left unchanged; the cut to left keeps the
            // last baab within the share.
            const int size = std::min(baabSize(rng), left);
            sizes.push_back(size);
            left -= size;
        }
        int bigPosition = -1;
        if (k == bigKitaab && big > 0) {
            bigPosition = rng.below(static_cast<int>(sizes.size()) + 1);
            sizes.insert(sizes.begin() + bigPosition, big);
        }
        // Gives a kitaab without hadiths one empty baab, so that only kNoBaabKitaab has none.
        if (sizes.empty())
            sizes.push_back(0);
        for (std::size_t b = 0; b < sizes.size(); ++b) {
            const int baab = static_cast<int>(plan.baabs.size());
            plan.baabs.push_back({k, static_cast<int>(b) + 1, sizes[b]});
            plan.largestBaab = std::max(plan.largestBaab, sizes[b]);
            for (int i = 0; i < sizes[b]; ++i) {
                if (static_cast<int>(b) != bigPosition)
                    eligibleForNull.push_back(static_cast<int>(plan.hadiths.size()));
                plan.hadiths.push_back({k, baab, false});
            }
        }
    }

    // A few hadiths of a baab that name no kitaab.
    int withoutKitaab = hadiths >= 20 ? std::max(1, hadiths / 1250) : 0;
    // The loop below redraws until it hits unmarked hadiths, so asking for more than are eligible
    // would never end. A full volume marks 7500 / 1250 = 6.
    withoutKitaab = std::min<int>(withoutKitaab, static_cast<int>(eligibleForNull.size()));
    for (int marked = 0; marked < withoutKitaab;) {
        HadithPlan &hadith = plan.hadiths[std::size_t(
            eligibleForNull[std::size_t(rng.below(static_cast<int>(eligibleForNull.size())))])];
        if (hadith.withoutKitaab)
            continue;
        hadith.withoutKitaab = true;
        ++marked;
    }
    return plan;
}

} // namespace sample_volume
