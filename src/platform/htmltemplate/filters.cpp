// The escapers as filters of the template engine.
#include "platform/htmltemplate/escapers.h"

namespace vorn::htmltmpl {

namespace {

using TextEscaper = void (*)(std::string_view, ContentType, std::string&);

// Appends nothing, so a value printed inside a comment disappears from the output.
void EscapeComment(std::string_view, ContentType, std::string&) {}

class EscFilter final : public tmpl::Filter {
 public:
  // The name is kept as a view, so it must outlive the filter; the table below passes literals.
  EscFilter(std::string_view name, Esc esc, TextEscaper fn) : name_(name), esc_(esc), fn_(fn) {}

  std::string_view name() const override { return name_; }
  Esc esc() const { return esc_; }

  void Apply(std::span<const Value> args, std::string& out) const override {
    // JSON depends on the type of each value, which joining into text would lose. The entry for
    // this escaper has a null fn_, so both apply methods must return before reaching the call.
    if (esc_ == Esc::kJSVal) {
      EscapeJSValue(args, out);
      return;
    }
    // Declared ahead of s and kept until after the call, since the view may point into it.
    std::string buf;
    ContentType t;
    std::string_view s = Stringify(args, buf, &t);
    fn_(s, t, out);
  }

  void ApplyText(std::string_view text, std::string& out) const override {
    if (esc_ == Esc::kJSVal) {
      EscapeJSValueText(text, out);
      return;
    }
    // Bare text carries no content type, so it counts as plain and gets the full escaping.
    fn_(text, ContentType::kPlain, out);
  }

 private:
  std::string_view name_;
  Esc esc_;
  TextEscaper fn_;
};

// Must follow the order of the enum Esc, because FilterFor indexes it by the enum's value.
const EscFilter kFilters[] = {
    {"_esc_attr", Esc::kAttr, EscapeAttr},
    {"_esc_comment", Esc::kComment, EscapeComment},
    {"_esc_css", Esc::kCSS, EscapeCSS},
    {"_esc_cssvalue", Esc::kCSSValue, FilterCSSValue},
    {"_esc_html", Esc::kHTML, EscapeHTML},
    {"_esc_htmlname", Esc::kHTMLName, FilterHTMLName},
    {"_esc_jsregexp", Esc::kJSRegexp, EscapeJSRegexp},
    {"_esc_jsstr", Esc::kJSStr, EscapeJSStr},
    {"_esc_jsval", Esc::kJSVal, nullptr},
    {"_esc_nospace", Esc::kNoSpace, EscapeNoSpace},
    {"_esc_rcdata", Esc::kRCDATA, EscapeRCDATA},
    {"_esc_urlescape", Esc::kURLEscape, EscapeURL},
    {"_esc_urlfilter", Esc::kURLFilter, FilterURL},
    {"_esc_urlnorm", Esc::kURLNormalize, NormalizeURL},
};

}  // namespace

const tmpl::Filter* FilterFor(Esc e) { return &kFilters[static_cast<int>(e)]; }

bool EscOf(const tmpl::Filter* f, Esc* e) {
  for (const EscFilter& k : kFilters) {
    // Compares addresses, not names; for a foreign filter *e stays untouched.
    if (&k == f) {
      *e = k.esc();
      return true;
    }
  }
  return false;
}

}  // namespace vorn::htmltmpl
