// The escaper's context record: where in an HTML document a point of a
// template's text lies (text, tag, attribute, URL, script, style, ...),
// with the names the records print with in error messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorn::htmltmpl {

enum class State : uint8_t {
  kText,
  kTag,
  kAttrName,
  kAfterName,
  kBeforeValue,
  kHTMLCmt,
  kRCDATA,
  kAttr,
  kURL,
  kJS,
  kJSDqStr,
  kJSSqStr,
  kJSRegexp,
  kJSBlockCmt,
  kJSLineCmt,
  kCSS,
  kCSSDqStr,
  kCSSSqStr,
  kCSSDqURL,
  kCSSSqURL,
  kCSSURL,
  kCSSBlockCmt,
  kCSSLineCmt,
  kError,
};

// How the current attribute value ends.
enum class Delim : uint8_t { kNone, kDoubleQuote, kSingleQuote, kSpaceOrTagEnd };

// Where inside a URL.
enum class UrlPart : uint8_t { kNone, kPreQuery, kQueryOrFrag, kUnknown };

// What a '/' would start in script.
enum class JsCtx : uint8_t { kRegexp, kDivOp, kUnknown };

// The type of the attribute whose value follows.
enum class Attr : uint8_t { kNone, kScript, kStyle, kURL };

// The special element whose content follows.
enum class Element : uint8_t { kNone, kScript, kStyle, kTextarea, kTitle };

struct EscapeError;

struct Context {
  State state = State::kText;
  Delim delim = Delim::kNone;
  UrlPart url_part = UrlPart::kNone;
  JsCtx js_ctx = JsCtx::kRegexp;
  Attr attr = Attr::kNone;
  Element element = Element::kNone;
  std::shared_ptr<const EscapeError> err;

  bool operator==(const Context& o) const {
    return state == o.state && delim == o.delim && url_part == o.url_part && js_ctx == o.js_ctx &&
           attr == o.attr && element == o.element && err == o.err;
  }

  // {stateAttr delimSpaceOrTagEnd urlPartNone jsCtxRegexp attrNone elementNone <nil>}
  std::string String() const;

  // The name of the copy of a template made for calls in this context: the
  // name itself in text, else name$ctx_ and the non-zero fields.
  std::string Mangle(const std::string& name) const;

  // A context without error as one non-zero word, and back.
  uint64_t Encode() const;
  static Context Decode(uint64_t word);
};

// An error context.
Context ErrorContext(std::shared_ptr<const EscapeError> err);

const char* StateName(State s);

bool IsComment(State s);
bool IsInTag(State s);

// The state inside the value of an attribute of type a.
State AttrValueState(Attr a);

// Where an action in this context writes its value: the tag and
// before-value states move on to the attribute name or value they start.
Context Nudge(Context c);

}  // namespace vorn::htmltmpl
