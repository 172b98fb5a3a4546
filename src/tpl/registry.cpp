// The registry: adding templates, recording their errors, the current
// registry of the build, and the render operations over it.
#include <shared_mutex>
#include <vector>

#include "bufferpool/bufferpool.h"
#include "notewarden/notewarden.h"
#include "platform/indent/indent.h"
#include "platform/path/path.h"
#include "tpl/funcs.h"
#include "tpl/tpl.h"

namespace vorn::tpl {

namespace {

// Both pointers sit under one mutex but move separately. New replaces local on every call, while
// tmpl changes in InitializeT or on the first T(). Rendering asks for local first and uses tmpl
// only when no set was made yet.
struct Current {
  std::shared_mutex mu;  // shared for reading: every partial asks for the set
  std::shared_ptr<Template> tmpl;          // the current registry
  std::shared_ptr<HTMLTemplateSet> local;  // the set New made last
};

// The object is never deleted, so it outlives other statics and can still be used while the
// process shuts down.
Current& current() {
  static Current* c = new Current;  // lives for the process
  return *c;
}

// Returns a copy of the pointer, so a render keeps its set alive even if New puts another in place
// meanwhile.
std::shared_ptr<HTMLTemplateSet> LocalTemplates() {
  Current& c = current();
  std::shared_lock lock(c.mu);
  return c.local;
}

// Makes layout paths look the same on every platform: "post\single.vesk" becomes
// "post/single.vesk".
std::string FixSlashes(std::string_view p) {
  std::string s(p);
  for (char& ch : s) {
    if (ch == '\\') ch = '/';
  }
  return s;
}

// Texts rendered into and then copied into a caller's buffer; kept per
// thread so renders reuse their capacity. An execution that starts another
// (partial) takes its own.
class ScratchText {
 public:
  ScratchText() {
    // The string is taken out of the spare list, not shared, so a nested partial finds another one
    // or starts with an empty text.
    if (!Spare().empty()) {
      text_ = std::move(Spare().back());
      Spare().pop_back();
    }
  }
  ~ScratchText() {
    // A text that has grown to 1 MiB or more is freed, and a thread keeps at most 8 spares, so one
    // huge page doesn't hold memory for the rest of the build.
    constexpr size_t kKeepBelow = 1 << 20;
    if (text_.capacity() < kKeepBelow && Spare().size() < 8) {
      text_.clear();
      Spare().push_back(std::move(text_));
    }
  }
  std::string& text() { return text_; }

 private:
  // One list per thread, so taking and giving back need no lock.
  static std::vector<std::string>& Spare() {
    thread_local std::vector<std::string> spare;
    return spare;
  }
  std::string text_;
};

}  // namespace

// The unnamed root template. Those made by New are associated with it, so they can find each other
// by name.
HTMLTemplateSet::HTMLTemplateSet() : set_(EngineTemplate::New("")) {}

EngineTemplate HTMLTemplateSet::New(std::string_view name) {
  return set_.NewAssociated(std::string(name));
}

EngineTemplate HTMLTemplateSet::Lookup(std::string_view name) { return set_.Lookup(name); }

std::vector<EngineTemplate> HTMLTemplateSet::Templates() { return set_.Templates(); }

Error HTMLTemplateSet::ExecuteTemplate(std::string& out, std::string_view name, const Value& data) {
  return set_.ExecuteTemplate(out, name, data);
}

void HTMLTemplateSet::Record(std::string_view name, const Error& err) {
  std::lock_guard lock(mu_);
  errors_.push_back(templateErr{std::string(name), err});
}

// Gives a copy made under the lock, so callers can walk it while other threads record more errors.
std::vector<templateErr> HTMLTemplateSet::errors() const {
  std::lock_guard lock(mu_);
  return errors_;
}

// The name is registered before parsing, so a template that fails to parse can still be looked up.
// The recorded error has the path in front when there is one; the returned error is the bare one.
Error HTMLTemplateSet::addTemplate(std::string_view name, std::string_view tpl,
                                   std::string_view path) {
  EngineTemplate t = New(name);
  Error err = t.Parse(tpl);
  if (err) Record(name, path.empty() ? err : Error(std::string(path) + ": " + err.message()));
  return err;
}

Error HTMLTemplateSet::AddTemplate(std::string_view name, std::string_view tpl) {
  return addTemplate(name, tpl, "");
}

// Prefix "p" and name "y.html" give "_internal/p/y.html"; with an empty prefix, "x.html" gives
// "_internal/x.html".
Error HTMLTemplateSet::AddInternalTemplate(std::string_view prefix, std::string_view name,
                                           std::string_view tpl) {
  std::string full = prefix.empty() ? "_internal/" + std::string(name)
                                    : "_internal/" + std::string(prefix) + "/" + std::string(name);
  return AddTemplate(full, tpl);
}

Error HTMLTemplateSet::AddInternalShortcode(std::string_view name, std::string_view content) {
  return AddInternalTemplate("shortcodes", name, content);
}

Error HTMLTemplateSet::AddVeskTemplate(std::string_view name, std::string_view base_path,
                                       std::string_view inner_path, std::string_view base_content,
                                       std::string_view inner_content) {
  std::string ext = path::Ext(inner_path);
  // Cuts as many characters as the extension of inner_path has: "post/single.vesk" loses 5 and
  // becomes "post/single.html". The min keeps the subtraction from wrapping when the name is
  // shorter than the extension.
  std::string tname(name.substr(0, name.size() - std::min(name.size(), ext.size())));
  tname += ".html";
  std::string base = FixSlashes(base_path);
  std::string inner = FixSlashes(inner_path);
  indent::SourceFile base_file, inner_file;
  if (!base.empty()) {
    base_file = {base, base_content};
    inner_file = {inner, inner_content};
  } else {
    // Without a base the layout itself takes the base's place and the second file stays empty.
    base_file = {inner, inner_content};
  }
  auto [text, err] = indent::CompileVesk(base_file, inner_file, tname);
  // A compile error returns before addTemplate, so nothing is registered under tname, unlike a
  // template that fails in Parse.
  if (err) {
    Record(tname, err);
    return err;
  }
  return addTemplate(tname, text, inner);
}

// The errors stay recorded, so a second call prints them again.
void HTMLTemplateSet::PrintErrors() {
  for (const templateErr& e : errors()) notewarden::ERROR.Println(e.err.message());
}

// ---- The current registry ---------------------------------------------------

std::shared_ptr<Template> New() {
  auto set = std::make_shared<HTMLTemplateSet>();
  {
    Current& c = current();
    std::lock_guard lock(c.mu);
    c.local = set;
  }
  // Functions must be known before the built-in templates are parsed, as an unknown function name
  // is a parse error.
  set->engine().Funcs(FuncMap());
  set->LoadEmbedded();
  return set;
}

std::shared_ptr<Template> T() {
  Current& c = current();
  {
    std::shared_lock lock(c.mu);
    if (c.tmpl) return c.tmpl;
  }
  // The shared lock is released by now, because New takes the same mutex exclusively and would
  // otherwise deadlock.
  std::shared_ptr<Template> t = New();
  std::lock_guard lock(c.mu);
  // Another thread may have stored a registry while this one was building, so the first one stored
  // wins and both callers get it.
  if (!c.tmpl) c.tmpl = t;
  return c.tmpl;
}

// Always starts afresh, unlike T. The former registry lives on only while someone still holds it.
std::shared_ptr<Template> InitializeT() {
  std::shared_ptr<Template> t = New();
  Current& c = current();
  std::lock_guard lock(c.mu);
  c.tmpl = t;
  return t;
}

// ---- Rendering --------------------------------------------------------------

void ExecuteTemplate(const Value& context, bufferpool::Buffer& buffer,
                     std::span<const std::string> layouts) {
  std::shared_ptr<HTMLTemplateSet> set = LocalTemplates();
  // The cast holds because tmpl is only ever filled from New, which makes an HTMLTemplateSet.
  if (!set) set = std::static_pointer_cast<HTMLTemplateSet>(T());
  for (const std::string& layout : layouts) {
    std::string name = layout;
    EngineTemplate t = set->Lookup(name);
    // The name is tried as given first, then with ".html" added, before moving on to the next
    // layout.
    if (!t) {
      name += ".html";
      t = set->Lookup(name);
    }
    if (!t) continue;
    ScratchText out;
    Error err = t.Execute(out.text(), context);
    // Written even when Execute failed, so the page keeps the text made before the error. The
    // return below means later layouts are not tried after a failure.
    buffer.Write(out.text());
    if (err) notewarden::ERROR.Println(err, "in", name);
    return;
  }
  std::vector<Value> names;
  for (const std::string& l : layouts) names.push_back(Value::String(l));
  Value list(List(types::ListOfString(), std::move(names)));
  notewarden::ERROR.Println("Unable to render", list);
  notewarden::ERROR.Println(
      "Expecting to find a template in either the theme/layouts or /layouts in one of the "
      "following relative locations",
      list);
}

Value ExecuteTemplateToHTML(const Value& context, std::span<const std::string> layouts) {
  std::unique_ptr<bufferpool::Buffer> buffer = bufferpool::GetBuffer();
  ExecuteTemplate(context, *buffer, layouts);
  // Typed as HTML so that a template which inserts the result doesn't escape it a second time.
  Value html = Value::OfString(types::HTML(), buffer->String());
  bufferpool::PutBuffer(std::move(buffer));
  return html;
}

Value Partial(std::string_view name, std::span<const Value> context_list) {
  // 9 is the length of "partials/", so "partials/nav.html" and "nav.html" lead to the same two
  // layouts. The site's own partial comes before the theme's.
  if (name.substr(0, 9) == "partials/") name.remove_prefix(9);
  // Only the first context counts. With none, the partial runs with an invalid Value as its data.
  Value context = context_list.empty() ? Value() : context_list[0];
  const std::string layouts[] = {"partials/" + std::string(name),
                                 "theme/partials/" + std::string(name)};
  return ExecuteTemplateToHTML(context, layouts);
}

}  // namespace vorn::tpl
