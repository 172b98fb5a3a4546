// The start-up alias templates. The page is fixed but for the permalink,
// which each place escapes as the HTML template engine would: in the href
// of the canonical link (a URL attribute) unsafe schemes are refused and the
// URL is normalised, then the attribute value is escaped; in the refresh
// instruction (a plain attribute value) it is attribute-escaped only.
#include "target/target.h"

namespace vorn::target {

namespace {

// Unsafe URL schemes become "#ZgotmplZ": only http, https and mailto, or no
// scheme at all, pass.
std::string FilterURL(std::string_view s) {
  size_t colon = s.find(':');
  if (colon != std::string_view::npos && s.substr(0, colon).find('/') == std::string_view::npos) {
    std::string scheme(s.substr(0, colon));
    for (char& c : scheme) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return "#ZgotmplZ";
  }
  return std::string(s);
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes that may not stand in a URL are percent-escaped (lower-case hex);
// reserved characters and existing escapes stay.
std::string NormalizeURL(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    switch (c) {
      case '-':
      case '.':
      case '_':
      case '~':
      case '!':
      case '#':
      case '$':
      case '&':
      case '*':
      case '+':
      case ',':
      case '/':
      case ':':
      case ';':
      case '=':
      case '?':
      case '@':
      case '[':
      case ']':
        keep = true;
        break;
      case '%':
        keep = i + 2 < s.size() && IsHex(s[i + 1]) && IsHex(s[i + 2]);
        break;
      default:
        break;
    }
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// The quoted-attribute escaping of plain text.
std::string EscapeAttr(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\0':
        out += "\xEF\xBF\xBD";
        break;
      case '"':
        out += "&#34;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '+':
        out += "&#43;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

class DefaultTemplates final : public AliasTemplateSet {
 public:
  Error ExecuteTemplate(std::string& out, std::string_view name,
                        const AliasNode& data) const override {
    const char* html_open = nullptr;
    if (name == "alias") {
      html_open = "<html>";
    } else if (name == "alias-xhtml") {
      html_open = "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
    } else {
      return Error("html/template: \"" + std::string(name) + "\" is undefined");
    }
    out += "<!DOCTYPE html>";
    out += html_open;
    out += "<head><link rel=\"canonical\" href=\"";
    out += EscapeAttr(NormalizeURL(FilterURL(data.Permalink)));
    out +=
        "\"/><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
        "<meta http-equiv=\"refresh\" content=\"0;url=";
    out += EscapeAttr(data.Permalink);
    out += "\" /></head></html>";
    return Error();
  }
};

}  // namespace

const AliasTemplateSet& DefaultAliasTemplates() {
  static const DefaultTemplates templates;
  return templates;
}

}  // namespace vorn::target
