// Decoding HTML character references and CSS escapes, and the types of
// attributes by name.
#include "platform/htmlentity/htmlentity.h"
#include "platform/htmltemplate/transition.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

// Exact, case-sensitive comparison; AttrType passes names it has already put in lower case.
bool AttrIn(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace

// The qualification is needed: a plain UnescapeHTML would find this function and recurse without
// end.
std::string UnescapeHTML(std::string_view s) { return vorn::UnescapeHTML(s); }

// Each round copies the text up to the next backslash and then decodes one escape, removing from s
// what it has used. "\3c b" becomes "<b".
std::string DecodeCSS(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string b;
  b.reserve(s.size());
  while (!s.empty()) {
    size_t i = s.find('\\');
    if (i == std::string_view::npos) i = s.size();
    b.append(s.substr(0, i));
    // s is now empty or starts with a backslash, so the size test below also ends the loop when no
    // escape is left.
    s.remove_prefix(i);
    if (s.size() < 2) break;  // a lone backslash at the end is dropped
    if (IsHexDigit(s[1])) {
      size_t j = 2;
      while (j < s.size() && j < 7 && IsHexDigit(s[j])) ++j;
      uint32_t r = 0;
      for (size_t k = 1; k < j; ++k) {
        char c = s[k];
        // Setting bit 0x20 puts a letter in lower case, so 'C' and 'c' both give 12.
        r = r * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      // Six hex digits can exceed the largest code point. The last digit is then given back as
      // plain text: "\110000" decodes as 0x11000 followed by "0".
      if (r > unicode::kMaxRune) {
        r /= 16;
        --j;
      }
      unicode::AppendRune(b, r);
      s.remove_prefix(j);
      // One blank after the digits belongs to the escape.
      if (!s.empty()) {
        // CR LF counts as a single blank, so both bytes go.
        if (s[0] == '\r' && s.size() >= 2 && s[1] == '\n') {
          s.remove_prefix(2);
        } else if (IsCSSSpace(s[0])) {
          s.remove_prefix(1);
        }
      }
    } else {
      // Before anything but a hex digit the backslash just drops out. The whole character is
      // copied, so a multi-byte one is not split.
      int n = unicode::DecodeRune(s.substr(1)).width;
      b.append(s.substr(1, static_cast<size_t>(n)));
      s.remove_prefix(1 + static_cast<size_t>(n));
    }
  }
  return b;
}

// Finds the content type an attribute's value must have. The name is put in lower case and
// stripped of its prefix, then looked up in the exact lists, and only then judged by its spelling.
// "data-href" and "xlink:href" both end up as "href" and give kURL.
ContentType AttrType(std::string_view raw) {
  std::string lower(raw);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  std::string_view name = lower;
  if (name.starts_with("data-")) {
    // Custom data attributes follow the rules below by the rest of the name.
    name.remove_prefix(5);
  } else if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    // A prefixed name such as "xmlns:svg" declares a namespace, whose value is a URI; it must be
    // caught before the prefix is cut off.
    if (name.substr(0, colon) == "xmlns") return ContentType::kURL;
    // xlink:href is href.
    name.remove_prefix(colon + 1);
  }
  if (AttrIn(name, {"action", "archive", "background", "cite", "classid", "codebase", "data",
                    "formaction", "href", "icon", "longdesc", "manifest", "poster", "profile",
                    "src", "usemap", "xmlns"})) {
    return ContentType::kURL;
  }
  if (name == "style") return ContentType::kCSS;
  if (name == "srcdoc") return ContentType::kHTML;
  if (AttrIn(name, {"accept-charset", "async",          "challenge",  "charset", "content",
                    "crossorigin",    "defer",          "enctype",    "form",    "formenctype",
                    "formmethod",     "formnovalidate", "http-equiv", "keytype", "language",
                    "method",         "novalidate",     "pattern",    "rel",     "sandbox",
                    "type",           "value"})) {
    // ContentTypeOf gives this type to no value, so no argument can match it by its own type.
    return ContentType::kUnsafe;
  }
  // This list must come before the guesses by spelling: "srclang" contains "src" and would
  // otherwise be taken for a URL.
  if (AttrIn(name, {"accept",
                    "alt",
                    "autocomplete",
                    "autofocus",
                    "autoplay",
                    "border",
                    "checked",
                    "class",
                    "cols",
                    "colspan",
                    "contenteditable",
                    "contextmenu",
                    "controls",
                    "coords",
                    "datetime",
                    "default",
                    "dir",
                    "dirname",
                    "disabled",
                    "draggable",
                    "dropzone",
                    "for",
                    "formtarget",
                    "headers",
                    "height",
                    "hidden",
                    "high",
                    "hreflang",
                    "id",
                    "ismap",
                    "kind",
                    "label",
                    "lang",
                    "list",
                    "loop",
                    "low",
                    "max",
                    "maxlength",
                    "media",
                    "mediagroup",
                    "min",
                    "multiple",
                    "name",
                    "open",
                    "optimum",
                    "placeholder",
                    "preload",
                    "pubdate",
                    "radiogroup",
                    "readonly",
                    "required",
                    "reversed",
                    "rows",
                    "rowspan",
                    "spellcheck",
                    "scope",
                    "scoped",
                    "seamless",
                    "selected",
                    "shape",
                    "size",
                    "sizes",
                    "span",
                    "srclang",
                    "start",
                    "step",
                    "tabindex",
                    "target",
                    "title",
                    "width",
                    "wrap"})) {
    return ContentType::kPlain;
  }
  // Partial event handler names are script.
  if (name.starts_with("on")) return ContentType::kJS;
  // Custom attributes holding URLs, by their names.
  if (name.find("src") != std::string_view::npos || name.find("uri") != std::string_view::npos ||
      name.find("url") != std::string_view::npos) {
    // The match may lie anywhere in the name: "data-image-url" is looked up as "image-url" and
    // gives kURL.
    return ContentType::kURL;
  }
  // Names that no rule recognises hold plain text.
  return ContentType::kPlain;
}

}  // namespace vorn::htmltmpl
