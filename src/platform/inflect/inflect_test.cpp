/*
 * Runs Pluralize and Singularize over two constant tables and compares exact strings. The first
 * table holds lower-case noun pairs, which are tried in both directions and also for words already
 * in the wanted number. The second starts from a single text and states both results, which suits
 * mixed case, several words and texts without a word at the end. The tables cover the suffix rules
 * as well as the irregular and uncountable nouns, so a change to the order of the rules can break
 * rows far from the one it was meant for.
 */
#include "platform/inflect/inflect.h"

#include <gtest/gtest.h>

namespace vorn::inflect {
namespace {

// A pair fits here only if the plural leads back to this very singular. "bases" gives "base", so a
// basis/bases row would fail the way back.
struct Pair {
  const char* singular;
  const char* plural;
};

// Each pair is checked both ways, and each form is checked to stay as it is
// when it is already in the wanted number.
constexpr Pair kPairs[] = {
    // regular
    {"tag", "tags"},
    {"post", "posts"},
    {"blog", "blogs"},
    {"page", "pages"},
    {"day", "days"},
    {"key", "keys"},
    {"photo", "photos"},
    {"video", "videos"},
    {"idea", "ideas"},
    {"taxi", "taxis"},
    {"menu", "menus"},
    {"bureau", "bureaus"},
    {"archive", "archives"},
    {"house", "houses"},
    {"cause", "causes"},
    {"database", "databases"},
    {"horse", "horses"},
    {"roof", "roofs"},
    {"chief", "chiefs"},
    {"cliff", "cliffs"},
    {"stomach", "stomachs"},
    {"epoch", "epochs"},
    {"human", "humans"},
    {"specimen", "specimens"},
    {"omen", "omens"},
    {"movie", "movies"},
    {"cookie", "cookies"},
    {"pie", "pies"},
    {"tie", "ties"},
    {"cache", "caches"},
    {"niche", "niches"},
    {"headache", "headaches"},
    {"shoe", "shoes"},
    {"canoe", "canoes"},
    {"olive", "olives"},
    {"prize", "prizes"},
    {"exercise", "exercises"},
    // -y
    {"category", "categories"},
    {"city", "cities"},
    {"story", "stories"},
    {"soliloquy", "soliloquies"},
    // sibilants
    {"class", "classes"},
    {"address", "addresses"},
    {"business", "businesses"},
    {"bus", "buses"},
    {"status", "statuses"},
    {"virus", "viruses"},
    {"bonus", "bonuses"},
    {"campus", "campuses"},
    {"gas", "gases"},
    {"alias", "aliases"},
    {"atlas", "atlases"},
    {"lens", "lenses"},
    {"iris", "irises"},
    {"box", "boxes"},
    {"tax", "taxes"},
    {"inbox", "inboxes"},
    {"church", "churches"},
    {"match", "matches"},
    {"search", "searches"},
    {"beach", "beaches"},
    {"dish", "dishes"},
    {"wish", "wishes"},
    {"quiz", "quizzes"},
    {"buzz", "buzzes"},
    {"waltz", "waltzes"},
    // -f, -fe
    {"leaf", "leaves"},
    {"wolf", "wolves"},
    {"half", "halves"},
    {"shelf", "shelves"},
    {"bookshelf", "bookshelves"},
    {"self", "selves"},
    {"thief", "thieves"},
    {"knife", "knives"},
    {"wife", "wives"},
    {"life", "lives"},
    // -o
    {"hero", "heroes"},
    {"superhero", "superheroes"},
    {"potato", "potatoes"},
    {"tomato", "tomatoes"},
    {"echo", "echoes"},
    {"volcano", "volcanoes"},
    // classical
    {"analysis", "analyses"},
    {"crisis", "crises"},
    {"thesis", "theses"},
    {"hypothesis", "hypotheses"},
    {"diagnosis", "diagnoses"},
    {"axis", "axes"},
    {"cactus", "cacti"},
    {"alumnus", "alumni"},
    {"radius", "radii"},
    {"fungus", "fungi"},
    {"medium", "media"},
    {"curriculum", "curricula"},
    {"bacterium", "bacteria"},
    {"criterion", "criteria"},
    {"phenomenon", "phenomena"},
    {"larva", "larvae"},
    {"matrix", "matrices"},
    {"appendix", "appendices"},
    {"index", "indices"},
    {"vertex", "vertices"},
    {"genus", "genera"},
    // irregular
    {"person", "people"},
    {"salesperson", "salespeople"},
    {"child", "children"},
    {"grandchild", "grandchildren"},
    {"man", "men"},
    {"woman", "women"},
    {"fireman", "firemen"},
    {"ox", "oxen"},
    {"foot", "feet"},
    {"tooth", "teeth"},
    {"goose", "geese"},
    {"mouse", "mice"},
    {"die", "dice"},
    // uncountable
    {"equipment", "equipment"},
    {"information", "information"},
    {"rice", "rice"},
    {"money", "money"},
    {"species", "species"},
    {"series", "series"},
    {"fish", "fish"},
    {"goldfish", "goldfish"},
    {"sheep", "sheep"},
    {"news", "news"},
    {"data", "data"},
    {"software", "software"},
};

TEST(Inflect, PairsBothWays) {
  for (const Pair& p : kPairs) {
    // The first operand has to be a std::string, as two character pointers cannot be added.
    SCOPED_TRACE(std::string(p.singular) + " / " + p.plural);
    EXPECT_EQ(Pluralize(p.singular), p.plural);
    // The way back needs more care than the way out: "pies" has four letters and loses only its s,
    // while "categories" swaps "ies" for "y".
    EXPECT_EQ(Singularize(p.plural), p.singular);
    // An ending in s is often enough to keep a word ("posts"), but "people" is kept because it is
    // found as an irregular plural.
    EXPECT_EQ(Pluralize(p.plural), p.plural) << "plural kept";
    // Catches a singular that looks like a plural: "status" and "lens" must not lose their s.
    EXPECT_EQ(Singularize(p.singular), p.singular) << "singular kept";
  }
}

// Both functions get the same input, which may be in either number: "Categories" stays as it is in
// the plural and gives "Category" in the singular.
struct OneWay {
  const char* in;
  // Case comes from the shared letters. "SalesPerson" becomes "salespeople" in lower case; the
  // first seven letters agree and keep their case as "SalesPe", then "ople" is added. "BOX" is all
  // upper case, so its added letters become "ES".
  const char* plural;
  // "item 2" and "C++" do not end in a letter and come back whole. A lone "s" is kept too, since
  // dropping it would leave nothing.
  const char* singular;
};

// Case, several words, and texts that do not end in a word.
constexpr OneWay kForms[] = {
    {"Blog", "Blogs", "Blog"},
    {"Category", "Categories", "Category"},
    {"Categories", "Categories", "Category"},
    {"Person", "People", "Person"},
    {"People", "People", "Person"},
    {"Ox", "Oxen", "Ox"},
    {"Mouse", "Mice", "Mouse"},
    {"BOX", "BOXES", "BOX"},
    {"CATEGORY", "CATEGORIES", "CATEGORY"},
    {"TAGS", "TAGS", "TAG"},
    {"CHILDREN", "CHILDREN", "CHILD"},
    {"SalesPerson", "SalesPeople", "SalesPerson"},
    {"BlogPost", "BlogPosts", "BlogPost"},
    {"blog post", "blog posts", "blog post"},
    {"my-category", "my-categories", "my-category"},
    {"big ox", "big oxen", "big ox"},
    {"café", "cafés", "café"},
    {"", "", ""},
    {"item 2", "item 2", "item 2"},
    {"C++", "C++", "C++"},
    {"a", "as", "a"},
    {"s", "s", "s"},
    {"plan S", "plan S", "plan S"},
};

TEST(Inflect, CaseAndWords) {
  for (const OneWay& f : kForms) {
    SCOPED_TRACE(f.in);
    // Both checks carry on after a failure, so one run shows every wrong form.
    EXPECT_EQ(Pluralize(f.in), f.plural);
    EXPECT_EQ(Singularize(f.in), f.singular);
  }
}

}  // namespace
}  // namespace vorn::inflect
