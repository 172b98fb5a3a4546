// English inflection: the plural and the singular form of a noun, as used
// for list titles and the template functions pluralize and singularize.
//
// The rules are our own tables: uncountable nouns (kept as they are),
// irregular and classical forms (person/people, cactus/cacti,
// criterion/criteria, matrix/matrices, ...), then suffix rules for the
// regular nouns (-y/-ies, -ss/-sses, -x/-xes, -ch/-ches, -sh/-shes, -f and
// -fe/-ves for the usual words, -o/-oes for the usual words, quiz/quizzes,
// -sis/-ses, ...). Only the last word of a text is inflected: the word is
// the run of letters at its end, so "blog post" gives "blog posts" and
// "SalesPerson" gives "SalesPeople"; a text that does not end in a letter is
// returned unchanged. Matching ignores case; the result keeps the case of
// the letters it keeps, and added letters are upper case when the word was
// all upper case ("BOX" -> "BOXES"), else lower case, with the first letter's
// case kept when the whole word is replaced.
//
// A word already in the wanted form is left alone where it can be told:
// Pluralize("posts") is "posts", Singularize("tag") is "tag". Words the rules
// cannot tell apart get the more common reading (Singularize("bases") is
// "base", not "basis").
//
// Pure functions over constant tables: safe from any thread; nothing fails.
#pragma once

#include <string>
#include <string_view>

namespace vorn::inflect {

std::string Pluralize(std::string_view word);
std::string Singularize(std::string_view word);

}  // namespace vorn::inflect
