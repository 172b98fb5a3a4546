/*
 * Sorts values into content types and turns an escaper's arguments into one text. Stringify keeps
 * the content type only for a single text value; other arguments are printed together as plain
 * text.
 */
#include "platform/htmltemplate/content.h"

#include <vector>

#include "platform/format/format.h"
#include "platform/template/values.h"

namespace vorn::htmltmpl {

// Types are compared by pointer, so a different type that also holds a string counts as plain.
// kUnsafe is not returned here.
ContentType ContentTypeOf(const Type* t) {
  if (t == types::HTML()) return ContentType::kHTML;
  if (t == types::HTMLAttr()) return ContentType::kHTMLAttr;
  if (t == types::CSS()) return ContentType::kCSS;
  if (t == types::JS()) return ContentType::kJS;
  if (t == types::JSStr()) return ContentType::kJSStr;
  if (t == types::URL()) return ContentType::kURL;
  return ContentType::kPlain;
}

namespace {

bool IsTextType(const Type* t) {
  return t == types::String() || ContentTypeOf(t) != ContentType::kPlain;
}

// Through references until a value with a text form, or a nil reference.
Value ToPrintable(const Value& v) {
  Value r = v;
  while (r.kind() == Kind::kPointer && !r.IsNil() && !tmpl::HasTextForm(r.type())) r = r.Elem();
  return r;
}

}  // namespace

std::string_view Stringify(std::span<const Value> args, std::string& buf, ContentType* type) {
  *type = ContentType::kPlain;
  if (args.empty()) return {};
  if (args.size() == 1) {
    const Value* v = &args[0];
    Value target;
    if (v->kind() == Kind::kPointer) {
      bool is_nil = false;
      target = tmpl::Indirect(*v, &is_nil);
      v = &target;
    }
    if (v->kind() == Kind::kString && IsTextType(v->type())) {
      *type = ContentTypeOf(v->type());
      if (v == &target) {
        // target is a local, so its text must be copied to buf to outlive the call; an argument's
        // own text can be viewed directly.
        buf = target.AsString();
        return buf;
      }
      return v->AsString();
    }
  }
  bool plain = true;
  for (const Value& a : args) {
    if (a.kind() == Kind::kPointer) plain = false;
  }
  // Without references the arguments can be printed as they are, which saves building a second
  // list.
  if (plain) {
    AppendSprint(buf, args);
    return buf;
  }
  std::vector<Value> printable;
  printable.reserve(args.size());
  for (const Value& a : args) printable.push_back(ToPrintable(a));
  AppendSprint(buf, printable);
  return buf;
}

}  // namespace vorn::htmltmpl
