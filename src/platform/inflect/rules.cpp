/*
 * Answers questions about the spelling of one English noun and holds the word pairs that no ending
 * rule covers. An answer comes from looking up the whole word in a set, from comparing its end
 * with a short list, or from both; ends let compounds such as "bookshelf" match through "elf".
 * Comparison is byte for byte, so callers pass lower case. Some words stand in several tables
 * ("data" is the plural of "datum" and also uncountable), so the order in which a caller asks
 * decides the result.
 */
#include "platform/inflect/rules.h"

#include <array>
#include <unordered_set>

namespace vorn::inflect::rules {
namespace {

using WordSet = std::unordered_set<std::string_view>;

// The size test comes first because the subtraction is unsigned and would wrap for a word shorter
// than the suffix. A word counts as its own ending.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// N has to equal the number of ends listed. A larger N leaves empty views at the end of the array,
// and an empty suffix matches any word.
template <size_t N>
bool AnyEnd(std::string_view word, const std::array<std::string_view, N>& ends) {
  for (std::string_view e : ends) {
    if (EndsWith(word, e)) return true;
  }
  return false;
}

// In a kCompound row both forms follow the same first part: "grandchild" keeps "grand" and takes
// "children". Exceptions to the "man" row are in ManTakesS and MenIsSingular.
constexpr Irregular kIrregulars[] = {
    // Compound forms first, so "salesperson" meets "person".
    {"person", "people", Match::kCompound},
    {"child", "children", Match::kCompound},
    {"man", "men", Match::kCompound},  // also woman/women, fireman/firemen
    {"foot", "feet", Match::kWord},
    {"tooth", "teeth", Match::kWord},
    {"goose", "geese", Match::kWord},
    {"mouse", "mice", Match::kWord},
    {"louse", "lice", Match::kWord},
    {"ox", "oxen", Match::kWord},
    {"die", "dice", Match::kWord},
    {"axis", "axes", Match::kWord},
    {"passerby", "passersby", Match::kWord},
    // Classical plurals.
    {"alumnus", "alumni", Match::kWord},
    {"bacillus", "bacilli", Match::kWord},
    {"cactus", "cacti", Match::kWord},
    {"focus", "foci", Match::kWord},
    {"fungus", "fungi", Match::kWord},
    {"locus", "loci", Match::kWord},
    {"nucleus", "nuclei", Match::kWord},
    {"radius", "radii", Match::kWord},
    {"stimulus", "stimuli", Match::kWord},
    {"syllabus", "syllabi", Match::kWord},
    {"corpus", "corpora", Match::kWord},
    {"genus", "genera", Match::kWord},
    {"addendum", "addenda", Match::kWord},
    {"bacterium", "bacteria", Match::kWord},
    {"curriculum", "curricula", Match::kWord},
    {"datum", "data", Match::kWord},
    {"erratum", "errata", Match::kWord},
    {"medium", "media", Match::kWord},
    {"memorandum", "memoranda", Match::kWord},
    {"millennium", "millennia", Match::kWord},
    {"ovum", "ova", Match::kWord},
    {"stratum", "strata", Match::kWord},
    {"automaton", "automata", Match::kWord},
    {"criterion", "criteria", Match::kWord},
    {"phenomenon", "phenomena", Match::kWord},
    {"alga", "algae", Match::kWord},
    {"alumna", "alumnae", Match::kWord},
    {"larva", "larvae", Match::kWord},
    {"nebula", "nebulae", Match::kWord},
    {"vertebra", "vertebrae", Match::kWord},
    {"appendix", "appendices", Match::kWord},
    {"matrix", "matrices", Match::kWord},
    {"codex", "codices", Match::kWord},
    {"cortex", "cortices", Match::kWord},
    {"index", "indices", Match::kWord},
    {"vertex", "vertices", Match::kWord},
    {"vortex", "vortices", Match::kWord},
};

}  // namespace

std::span<const Irregular> Irregulars() { return kIrregulars; }

// Guards against the compound row "man", which would turn "human" into "humen", so a caller has to
// ask here before it applies that row.
bool ManTakesS(std::string_view word) {
  // Built once, on the first call; other threads wait for that to finish. The views point at
  // literals, so no text is copied.
  static const WordSet kSet = {"human",  "german", "roman",   "talisman", "shaman",
                               "caiman", "cayman", "ottoman", "walkman",  "doberman",
                               "dolman", "desman", "pullman", "ataman",   "brahman"};
  return kSet.contains(word);
}

// The same guard for the way back: "specimen" would otherwise become "speciman".
bool MenIsSingular(std::string_view word) {
  static const WordSet kSet = {"abdomen", "acumen",  "albumen",  "amen",   "bitumen", "cyclamen",
                               "dolmen",  "foramen", "hymen",    "lumen",  "omen",    "ramen",
                               "regimen", "semen",   "specimen", "stamen", "yemen"};
  return kSet.contains(word);
}

bool IsUncountable(std::string_view word) {
  static const WordSet kSet = {
      "equipment",   "information", "rice",       "money",      "species",    "series",
      "fish",        "sheep",       "deer",       "moose",      "swine",      "bison",
      "news",        "advice",      "furniture",  "luggage",    "baggage",    "music",
      "data",        "metadata",    "feedback",   "homework",   "knowledge",  "research",
      "traffic",     "weather",     "evidence",   "jewelry",    "jewellery",  "offspring",
      "aircraft",    "spacecraft",  "hovercraft", "watercraft", "salmon",     "trout",
      "cod",         "chaos",       "ethos",      "pathos",     "cosmos",     "physics",
      "mathematics", "economics",   "politics",   "athletics",  "gymnastics", "linguistics",
      "measles",     "mumps",       "diabetes",   "rabies",     "herpes",     "wildlife",
      "garbage",     "rubbish",     "clothing",   "corps",      "kudos",      "headquarters",
      "scissors",    "trousers",    "jeans",      "police",     "tennis",     "chassis",
      "cannabis",    "arthritis",   "behalf",     "means",      "graffiti",   "spaghetti",
      "progress",    "access",
  };
  // Word ends that make any word uncountable: goldfish, reindeer, software.
  static constexpr std::array<std::string_view, 4> kEnds = {"fish", "sheep", "deer", "ware"};
  // "software" is not in the set and matches through "ware". "news" matches by the set alone, so
  // "newsletter" stays countable.
  return kSet.contains(word) || AnyEnd(word, kEnds);
}

// The match is exact, so "minibus" needs its own entry beside "bus". A test for the end "us" would
// also catch plurals such as "menus".
bool IsSingularInS(std::string_view word) {
  static const WordSet kSet = {
      // -us
      "abacus", "apparatus", "bonus", "bus", "caucus", "census", "chorus", "circus", "citrus",
      "consensus", "crocus", "discus", "exodus", "fetus", "foetus", "genius", "hiatus",
      "hippopotamus", "impetus", "isthmus", "lotus", "minibus", "minus", "nexus", "octopus",
      "omnibus", "onus", "platypus", "plus", "prospectus", "rebus", "sinus", "status", "stylus",
      "surplus", "terminus", "thesaurus", "torus", "uterus", "virus", "walrus", "campus",
      "calculus", "syllabus", "cactus", "focus", "fungus", "radius", "nucleus", "stimulus",
      "corpus", "genus",
      // -as
      "alias", "atlas", "bias", "canvas", "gas", "pancreas", "christmas",
      // -is
      "iris", "trellis", "metropolis", "pelvis", "penis", "mantis", "ibis", "marquis", "clitoris",
      "epidermis", "glottis",
      // others
      "lens"};
  return kSet.contains(word);
}

bool IsPluralOfU(std::string_view word) {
  static const WordSet kSet = {"menus",   "emus",   "gurus",    "haikus", "tutus",  "tofus",
                               "sudokus", "zebus",  "caribous", "bayous", "gnus",   "snafus",
                               "kudzus",  "bijous", "tabus",    "jujus",  "muumuus"};
  // The two ends cover nouns in -eau and -ieu, such as "plateaus" and "milieus". Other nouns in -u
  // have to be listed, since singulars such as "bonus" end in "us" too.
  return kSet.contains(word) || EndsWith(word, "eaus") || EndsWith(word, "ieus");
}

// Plurals do not pass: "crises" ends in "ses". "pelvis" and "mantis" match neither end, which is
// why IsSingularInS lists them.
bool IsSingularInIs(std::string_view word) {
  return EndsWith(word, "sis") || EndsWith(word, "itis");
}

// A caller that holds a plural cuts the "s" first: "movies" gives "movie", which is listed, while
// "cities" gives "citie", which is not.
bool IsIeNoun(std::string_view singular) {
  static const WordSet kSet = {
      "movie",  "cookie",    "zombie",  "rookie",     "calorie", "prairie",  "hippie",  "selfie",
      "goalie", "freebie",   "genie",   "newbie",     "brownie", "auntie",   "birdie",  "hoodie",
      "indie",  "junkie",    "magpie",  "pixie",      "sortie",  "smoothie", "veggie",  "yuppie",
      "beanie", "bookie",    "collie",  "hottie",     "nightie", "pinkie",   "reverie", "sweetie",
      "townie", "menagerie", "coterie", "rotisserie", "boogie",  "budgie",   "kiddie",  "quickie",
      "roomie", "cutie",     "foodie",  "groupie",    "techie",  "lassie",   "laddie",  "eyrie",
      "faerie", "talkie",    "necktie", "bowtie",     "potpie",  "lingerie", "walkie",  "aussie",
      "bootie", "specie",    "mountie", "wheelie",    "doggie",  "girlie",   "meanie",  "yorkie"};
  return kSet.contains(singular);
}

// Takes the plural less its "s", as IsIeNoun does: "caches" gives "cache", found, and "churches"
// gives "churche", not found, so there the whole "es" is the ending.
bool IsCheNoun(std::string_view singular) {
  static const WordSet kSet = {
      "ache",      "headache", "toothache", "stomachache", "backache",   "earache",  "heartache",
      "bellyache", "cache",    "niche",     "avalanche",   "moustache",  "mustache", "psyche",
      "quiche",    "cliche",   "creche",    "fiche",       "microfiche", "douche",   "attache",
      "cartouche", "pastiche", "gouache",   "brioche",     "panache",    "tranche",  "cloche"};
  return kSet.contains(singular);
}

// A new entry also reaches longer words that end in it, so a short one needs checking against
// them. "church" matches none of these ends.
bool ChTakesS(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kEnds = {
      "stomach", "epoch", "monarch", "patriarch", "matriarch", "oligarch",
      "eunuch",  "loch",  "tech",    "czech",     "triptych",  "conch"};
  return AnyEnd(word, kEnds);
}

bool DoublesZ(std::string_view word) { return word == "quiz" || word == "whiz" || word == "fez"; }

bool OTakesEs(std::string_view word) {
  static constexpr std::array<std::string_view, 16> kEnds = {
      "echo",    "embargo",  "hero",   "potato",  "tomato", "torpedo", "veto",   "volcano",
      "tornado", "mosquito", "domino", "buffalo", "cargo",  "motto",   "grotto", "tuxedo"};
  return AnyEnd(word, kEnds);
}

namespace {
// FTakesVes reads the singular side and VesToF the plural side, so a new pair serves both
// directions. No listed end is the end of another, so the order of the rows does not matter.
struct FEnd {
  std::string_view singular;
  std::string_view plural;
};
// "elf" also serves self, shelf, bookshelf; "wolf" werewolf; "wife" midwife.
constexpr FEnd kFEnds[] = {
    {"leaf", "leaves"}, {"loaf", "loaves"},   {"thief", "thieves"}, {"sheaf", "sheaves"},
    {"elf", "elves"},   {"wolf", "wolves"},   {"half", "halves"},   {"calf", "calves"},
    {"hoof", "hooves"}, {"scarf", "scarves"}, {"wharf", "wharves"}, {"knife", "knives"},
    {"wife", "wives"},  {"life", "lives"},
};
}  // namespace

bool FTakesVes(std::string_view word) {
  for (const FEnd& e : kFEnds) {
    if (EndsWith(word, e.singular)) return true;
  }
  return false;
}

// The caller cuts plural_end and appends singular_end: "bookshelves" less "elves" is "booksh", and
// "elf" makes it "bookshelf". On false neither output is written.
bool VesToF(std::string_view word, std::string_view& plural_end, std::string_view& singular_end) {
  // Has to precede the loop, where "olives" would match the end "lives".
  if (EndsWith(word, "olives")) return false;  // olive, not olife
  for (const FEnd& e : kFEnds) {
    if (EndsWith(word, e.plural)) {
      plural_end = e.plural;
      singular_end = e.singular;
      return true;
    }
  }
  return false;
}

// "lyses" covers "analyses" and "theses" covers "hypotheses". The ends are long enough to keep out
// words such as "roses". "axes" is a row of kIrregulars instead.
bool IsPluralOfIs(std::string_view word) {
  static constexpr std::array<std::string_view, 21> kEnds = {
      "lyses",     "theses",    "crises",    "diagnoses", "prognoses",  "neuroses",
      "psychoses", "symbioses", "osmoses",   "mitoses",   "thromboses", "metamorphoses",
      "hypnoses",  "oases",     "synopses",  "ellipses",  "emphases",   "nemeses",
      "geneses",   "catharses", "apotheoses"};
  return AnyEnd(word, kEnds);
}

}  // namespace vorn::inflect::rules
