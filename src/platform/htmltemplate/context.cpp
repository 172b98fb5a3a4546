/*
 * Gives the context record its printed, mangled and packed forms, and answers questions about its
 * states. The name functions feed both String, for messages, and Mangle, for the names of template
 * copies, so changing a name changes both. Encode and Decode carry the same fields except err
 * through one integer. Nudge uses AttrValueState to step from the place before an attribute value
 * into the value.
 */
#include "platform/htmltemplate/context.h"

#include "platform/htmltemplate/error.h"

namespace vorn::htmltmpl {

namespace {

const char* DelimName(Delim d) {
  switch (d) {
    case Delim::kNone:
      return "delimNone";
    case Delim::kDoubleQuote:
      return "delimDoubleQuote";
    case Delim::kSingleQuote:
      return "delimSingleQuote";
    case Delim::kSpaceOrTagEnd:
      return "delimSpaceOrTagEnd";
  }
  // Reached only for a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new enumerator is not handled.
  return "delimNone";
}

const char* UrlPartName(UrlPart u) {
  switch (u) {
    case UrlPart::kNone:
      return "urlPartNone";
    case UrlPart::kPreQuery:
      return "urlPartPreQuery";
    case UrlPart::kQueryOrFrag:
      return "urlPartQueryOrFrag";
    case UrlPart::kUnknown:
      return "urlPartUnknown";
  }
  return "urlPartNone";
}

const char* JsCtxName(JsCtx j) {
  switch (j) {
    case JsCtx::kRegexp:
      return "jsCtxRegexp";
    case JsCtx::kDivOp:
      return "jsCtxDivOp";
    case JsCtx::kUnknown:
      return "jsCtxUnknown";
  }
  return "jsCtxRegexp";
}

const char* AttrName(Attr a) {
  switch (a) {
    case Attr::kNone:
      return "attrNone";
    case Attr::kScript:
      return "attrScript";
    case Attr::kStyle:
      return "attrStyle";
    case Attr::kURL:
      return "attrURL";
  }
  return "attrNone";
}

const char* ElementName(Element e) {
  switch (e) {
    case Element::kNone:
      return "elementNone";
    case Element::kScript:
      return "elementScript";
    case Element::kStyle:
      return "elementStyle";
    case Element::kTextarea:
      return "elementTextarea";
    case Element::kTitle:
      return "elementTitle";
  }
  return "elementNone";
}

}  // namespace

const char* StateName(State s) {
  // Indexed by the numeric value of State, so the order must match the enum exactly, and a new
  // state needs its name at the same position.
  static const char* const kNames[] = {
      "stateText",    "stateTag",         "stateAttrName",   "stateAfterName",  "stateBeforeValue",
      "stateHTMLCmt", "stateRCDATA",      "stateAttr",       "stateURL",        "stateJS",
      "stateJSDqStr", "stateJSSqStr",     "stateJSRegexp",   "stateJSBlockCmt", "stateJSLineCmt",
      "stateCSS",     "stateCSSDqStr",    "stateCSSSqStr",   "stateCSSDqURL",   "stateCSSSqURL",
      "stateCSSURL",  "stateCSSBlockCmt", "stateCSSLineCmt", "stateError",
  };
  return kNames[static_cast<int>(s)];
}

std::string Context::String() const {
  std::string out = "{";
  out += StateName(state);
  out += ' ';
  out += DelimName(delim);
  out += ' ';
  out += UrlPartName(url_part);
  out += ' ';
  out += JsCtxName(js_ctx);
  out += ' ';
  out += AttrName(attr);
  out += ' ';
  out += ElementName(element);
  out += ' ';
  out += err ? err->Text() : "<nil>";
  out += '}';
  return out;
}

// For "t" in a double-quoted URL before its query this gives
// "t$ctx_stateURL_delimDoubleQuote_urlPartPreQuery". Fields at their zero value are left out, and
// err plays no part in the name.
std::string Context::Mangle(const std::string& name) const {
  if (state == State::kText) return name;
  std::string s = name + "$ctx_" + StateName(state);
  if (delim != Delim::kNone) s += std::string("_") + DelimName(delim);
  if (url_part != UrlPart::kNone) s += std::string("_") + UrlPartName(url_part);
  // kRegexp is the zero value of JsCtx, so it is the one left out here.
  if (js_ctx != JsCtx::kRegexp) s += std::string("_") + JsCtxName(js_ctx);
  if (attr != Attr::kNone) s += std::string("_") + AttrName(attr);
  if (element != Element::kNone) s += std::string("_") + ElementName(element);
  return s;
}

// One byte per field. The casts come before the shifts because a uint8_t would otherwise be
// promoted to int, too narrow for shifts of 32 and more. kAttr (7) with kSpaceOrTagEnd (3) gives
// 0x0100000000000307.
uint64_t Context::Encode() const {
  uint64_t w = static_cast<uint64_t>(state) | static_cast<uint64_t>(delim) << 8 |
               static_cast<uint64_t>(url_part) << 16 | static_cast<uint64_t>(js_ctx) << 24 |
               static_cast<uint64_t>(attr) << 32 | static_cast<uint64_t>(element) << 40;
  // This marker bit keeps the default text context, whose fields are all 0, from encoding as 0.
  return w | uint64_t{1} << 56;
}

// Ignores the marker bit and leaves err null. A word of 0 also decodes to the default context, so
// a caller that uses 0 for "none" must test for it first.
Context Context::Decode(uint64_t w) {
  Context c;
  c.state = static_cast<State>(w & 0xff);
  c.delim = static_cast<Delim>(w >> 8 & 0xff);
  c.url_part = static_cast<UrlPart>(w >> 16 & 0xff);
  c.js_ctx = static_cast<JsCtx>(w >> 24 & 0xff);
  c.attr = static_cast<Attr>(w >> 32 & 0xff);
  c.element = static_cast<Element>(w >> 40 & 0xff);
  return c;
}

Context ErrorContext(std::shared_ptr<const EscapeError> err) {
  Context c;
  c.state = State::kError;
  c.err = std::move(err);
  return c;
}

bool IsComment(State s) {
  switch (s) {
    case State::kHTMLCmt:
    case State::kJSBlockCmt:
    case State::kJSLineCmt:
    case State::kCSSBlockCmt:
    case State::kCSSLineCmt:
      return true;
    default:
      return false;
  }
}

// The URL, script and style states are not counted, even when they lie inside an attribute value.
bool IsInTag(State s) {
  switch (s) {
    case State::kTag:
    case State::kAttrName:
    case State::kAfterName:
    case State::kBeforeValue:
    case State::kAttr:
      return true;
    default:
      return false;
  }
}

State AttrValueState(Attr a) {
  switch (a) {
    case Attr::kNone:
      return State::kAttr;
    case Attr::kScript:
      return State::kJS;
    case Attr::kStyle:
      return State::kCSS;
    case Attr::kURL:
      return State::kURL;
  }
  return State::kAttr;
}

// With attr kURL, kBeforeValue becomes state kURL with delim kSpaceOrTagEnd: no quote has been
// seen, so the value is unquoted. attr is then cleared, as the new state already carries the type.
Context Nudge(Context c) {
  switch (c.state) {
    case State::kTag:
      c.state = State::kAttrName;
      break;
    case State::kBeforeValue:
      c.state = AttrValueState(c.attr);
      c.delim = Delim::kSpaceOrTagEnd;
      c.attr = Attr::kNone;
      break;
    // A value written after a finished name starts another attribute, so the type of the previous
    // one is dropped.
    case State::kAfterName:
      c.state = State::kAttrName;
      c.attr = Attr::kNone;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace vorn::htmltmpl
