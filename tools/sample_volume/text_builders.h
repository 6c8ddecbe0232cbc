#pragma once

#include "sample_rng.h"

#include <string>

// The texts of a sample volume, each drawn from the word tables with the volume's generator. The
// order of the draws is part of the output: the same seed gives the same texts.
namespace sample_volume {

struct HadithText {
    std::string ar;
    std::string arPlain;
    std::string uz;
};

// Removes the Arabic vowel and reading marks (U+064B..U+065F and U+0670) from UTF-8 text.
std::string withoutHarakat(const std::string &text);
// Hadith number's text: the vowelled Arabic (chain, companion, saying), its unvowelled twin and
// the Uzbek Cyrillic HTML translation with explanations. text's buffers are reused.
void buildHadith(Rng &rng, int number, HadithText &text);
// A kitaab's introduction (HTML) for the kitaab titled uzTitle.
std::string kitaabIntroduction(Rng &rng, const char *uzTitle);
// A baab's preface (HTML); empty for most baabs.
std::string baabPreface(Rng &rng);
// One section of the volume's own introduction (HTML).
std::string muqaddimaContent(Rng &rng);

} // namespace sample_volume
