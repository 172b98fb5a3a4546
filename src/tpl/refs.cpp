// ref and relref: links to other pages, through the Ref and RelRef methods
// that pages and list nodes offer. The method is found by name on whatever
// value the template passes, so this package needs nothing of the site
// model but that one method: taking the reference text, giving the link
// and an error.
#include "notewarden/notewarden.h"
#include "tpl/funcs.h"

namespace vorn::tpl {

namespace {

Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

Value refPage(const Value& page, std::string_view ref, std::string_view method) {
  Member member;
  if (page.IsValid() && !(page.kind() == Kind::kPointer && page.IsNil())) {
    member = page.type()->Lookup(method);
  }
  const Method* m = member.method;
  bool fits = m && m->sig.params.size() == 1 && !m->sig.variadic && m->sig.num_results == 2 &&
              m->sig.returns_error &&
              (m->sig.params[0] == types::String() || m->sig.params[0] == types::Any());
  if (!fits) {
    notewarden::ERROR.Printf("Can only create references from Page and Node objects.");
    return Html(std::string(ref));
  }
  const Value receiver = member.Receiver(page);
  const Value arg = Value::String(std::string(ref));
  auto [link, err] = m->call(receiver, std::span<const Value>(&arg, 1));
  if (err) {
    notewarden::ERROR.Printf("%s", err);
    return Html(err.message());
  }
  std::string text = link.kind() == Kind::kString ? link.AsString() : "";
  if (text.empty()) {
    notewarden::ERROR.Printf("ref %s could not be found\n", std::string(ref));
    return Html(std::string(ref));
  }
  return Html(std::move(text));
}

}  // namespace

Value Ref(const Value& page, std::string_view ref) { return refPage(page, ref, "Ref"); }
Value RelRef(const Value& page, std::string_view ref) { return refPage(page, ref, "RelRef"); }

}  // namespace vorn::tpl
