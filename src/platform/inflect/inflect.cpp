#include "platform/inflect/inflect.h"

#include "platform/inflect/rules.h"

namespace vorn::inflect {
namespace {

using rules::Irregular;
using rules::Match;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Letters are ASCII letters and every byte of a multi-byte UTF-8 sequence,
// so "café" is one word.
bool IsWordByte(char c) {
  return IsAsciiUpper(c) || IsAsciiLower(c) || static_cast<unsigned char>(c) >= 0x80;
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// At least two ASCII letters and no lower-case one.
bool AllUpper(std::string_view word) {
  int upper = 0;
  for (char c : word) {
    if (IsAsciiLower(c)) return false;
    if (IsAsciiUpper(c)) ++upper;
  }
  return upper >= 2;
}

std::string Drop(std::string_view w, size_t n) { return std::string(w.substr(0, w.size() - n)); }

bool Matches(std::string_view word, std::string_view form, Match match) {
  return word == form || (match == Match::kCompound && EndsWith(word, form));
}

// The irregular entry whose form (singular or plural) ends the word, with
// the exceptions of the "man" family.
const Irregular* FindIrregular(std::string_view word, bool by_plural) {
  for (const Irregular& irr : rules::Irregulars()) {
    std::string_view form = by_plural ? irr.plural : irr.singular;
    if (!Matches(word, form, irr.match)) continue;
    if (irr.singular == "man" && (by_plural ? rules::MenIsSingular(word) : rules::ManTakesS(word)))
      continue;
    return &irr;
  }
  return nullptr;
}

std::string PluralOf(std::string_view w) {
  if (rules::IsUncountable(w)) return std::string(w);
  if (const Irregular* irr = FindIrregular(w, false)) {
    return Drop(w, irr->singular.size()) + std::string(irr->plural);
  }
  if (FindIrregular(w, true)) return std::string(w);  // already plural

  if (rules::IsSingularInS(w) || EndsWith(w, "ss")) return std::string(w) + "es";
  if (EndsWith(w, "sis")) return Drop(w, 2) + "es";  // analysis -> analyses
  if (EndsWith(w, "us")) {
    if (rules::IsPluralOfU(w)) return std::string(w);
    return std::string(w) + "es";  // status -> statuses
  }
  if (EndsWith(w, "s")) return std::string(w);  // posts, categories, ideas
  if (rules::DoublesZ(w)) return std::string(w) + "zes";
  if (EndsWith(w, "z") || EndsWith(w, "x") || EndsWith(w, "sh")) return std::string(w) + "es";
  if (EndsWith(w, "ch")) return std::string(w) + (rules::ChTakesS(w) ? "s" : "es");
  if (EndsWith(w, "y")) {
    // A vowel before the y keeps it (day, key), except the u of "qu"
    // (soliloquy, which sounds as a consonant).
    if (w.size() >= 2 && IsVowel(w[w.size() - 2]) &&
        !(w[w.size() - 2] == 'u' && w.size() >= 3 && w[w.size() - 3] == 'q')) {
      return std::string(w) + "s";
    }
    if (w.size() == 1) return "ys";
    return Drop(w, 1) + "ies";
  }
  if (rules::FTakesVes(w)) return Drop(w, EndsWith(w, "fe") ? 2 : 1) + "ves";
  if (EndsWith(w, "o") && rules::OTakesEs(w)) return std::string(w) + "es";
  return std::string(w) + "s";
}

std::string SingularOf(std::string_view w) {
  if (rules::IsUncountable(w)) return std::string(w);
  if (const Irregular* irr = FindIrregular(w, true)) {
    return Drop(w, irr->plural.size()) + std::string(irr->singular);
  }
  if (FindIrregular(w, false)) return std::string(w);  // already singular

  // A lone "s" is a letter, not a plural: dropping it would leave nothing.
  if (!EndsWith(w, "s") || w.size() == 1) return std::string(w);
  if (rules::IsSingularInS(w) || EndsWith(w, "ss")) return std::string(w);
  if (EndsWith(w, "es") && rules::IsSingularInS(w.substr(0, w.size() - 2))) return Drop(w, 2);

  if (EndsWith(w, "ies")) {
    std::string ie = Drop(w, 1);
    if (w.size() == 4 || rules::IsIeNoun(ie)) return ie;  // pies, ties; movies
    return Drop(w, 3) + "y";
  }
  if (EndsWith(w, "ves")) {
    std::string_view plural_end, singular_end;
    if (rules::VesToF(w, plural_end, singular_end)) {
      return Drop(w, plural_end.size()) + std::string(singular_end);
    }
    return Drop(w, 1);  // moves, archives
  }
  if (EndsWith(w, "oes"))
    return rules::OTakesEs(w.substr(0, w.size() - 2)) ? Drop(w, 2) : Drop(w, 1);
  if (EndsWith(w, "xes") || EndsWith(w, "shes") || EndsWith(w, "sses") || EndsWith(w, "tzes")) {
    return Drop(w, 2);
  }
  if (EndsWith(w, "zzes"))
    return rules::DoublesZ(w.substr(0, w.size() - 3)) ? Drop(w, 3) : Drop(w, 2);
  if (EndsWith(w, "ches"))
    return rules::IsCheNoun(w.substr(0, w.size() - 1)) ? Drop(w, 1) : Drop(w, 2);
  if (EndsWith(w, "ses") && rules::IsPluralOfIs(w)) return Drop(w, 2) + "is";
  if (EndsWith(w, "us")) return rules::IsPluralOfU(w) ? Drop(w, 1) : std::string(w);
  if (EndsWith(w, "is") && rules::IsSingularInIs(w)) return std::string(w);
  return Drop(w, 1);
}

// Puts the inflected lower-case form back into the word's case: the letters
// both forms share keep their case, the rest follow AllUpper.
std::string Recase(std::string_view word, std::string_view lower, std::string_view out) {
  size_t common = 0;
  while (common < lower.size() && common < out.size() && lower[common] == out[common]) ++common;
  std::string result(word.substr(0, common));
  std::string tail(out.substr(common));
  if (AllUpper(word)) {
    for (char& c : tail) c = AsciiUpper(c);
  } else if (common == 0 && !tail.empty() && !word.empty() && IsAsciiUpper(word[0])) {
    tail[0] = AsciiUpper(tail[0]);
  }
  return result + tail;
}

template <class F>
std::string Inflect(std::string_view text, F&& form) {
  size_t start = text.size();
  while (start > 0 && IsWordByte(text[start - 1])) --start;
  std::string_view word = text.substr(start);
  if (word.empty()) return std::string(text);
  std::string lower = Lower(word);
  std::string out = form(std::string_view(lower));
  return std::string(text.substr(0, start)) + Recase(word, lower, out);
}

}  // namespace

std::string Pluralize(std::string_view word) { return Inflect(word, PluralOf); }

std::string Singularize(std::string_view word) { return Inflect(word, SingularOf); }

}  // namespace vorn::inflect
