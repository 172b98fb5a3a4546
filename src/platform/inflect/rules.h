// The word tables behind Pluralize and Singularize. All entries are lower
// case ASCII.
#pragma once

#include <span>
#include <string_view>

namespace vorn::inflect::rules {

// How an irregular form is found at the end of a word.
enum class Match {
  kWord,      // the whole word only: "ox" but not "box"
  kCompound,  // also as the end of a longer word: "grandchild", "fireman"
};

struct Irregular {
  std::string_view singular;
  std::string_view plural;
  Match match;
};

// Irregular and classical nouns, both directions.
std::span<const Irregular> Irregulars();

// Words ending in "man" that take a plain -s ("human", "german").
bool ManTakesS(std::string_view word);
// Singular words ending in "men" ("omen", "specimen").
bool MenIsSingular(std::string_view word);

// Nouns with one form for both numbers; some of them ("fish", "ware") also
// as the end of a longer word ("goldfish", "software").
bool IsUncountable(std::string_view word);

// Singular nouns ending in "s" that take "-es": "bus", "status", "gas",
// "lens", "iris".
bool IsSingularInS(std::string_view word);
// Plurals of nouns ending in "u" ("menus", "gurus").
bool IsPluralOfU(std::string_view word);
// Words ending in "is" that are singular by their ending: "-sis" ("crisis")
// and "-itis" ("bronchitis"). Other "-is" singulars are in IsSingularInS.
bool IsSingularInIs(std::string_view word);

// Singular nouns ending in "ie" whose plural ends in "ies" ("movie").
bool IsIeNoun(std::string_view singular);
// Singular nouns ending in "che" ("cache", "niche", "headache").
bool IsCheNoun(std::string_view singular);
// Nouns ending in "ch" said as /k/, plural with -s ("stomach", "epoch"),
// matched as a word end ("biotech").
bool ChTakesS(std::string_view word);
// Nouns that double their final z: "quiz" -> "quizzes".
bool DoublesZ(std::string_view word);
// Word ends taking "-oes" ("hero" also in "superhero").
bool OTakesEs(std::string_view word);

// Word ends whose -f or -fe becomes -ves ("leaf", "elf", "knife"); the
// length of the matched end is not needed, only the final "f" or "fe".
bool FTakesVes(std::string_view word);
// Plural word ends in "-ves" whose singular ends in -f or -fe, with the
// singular end: "knives" -> "knife". Returns false when none matches.
bool VesToF(std::string_view word, std::string_view& plural_end, std::string_view& singular_end);

// Plural word ends of "-is" nouns whose "-es" goes back to "-is": "theses",
// "lyses", "crises", "diagnoses".
bool IsPluralOfIs(std::string_view word);

}  // namespace vorn::inflect::rules
