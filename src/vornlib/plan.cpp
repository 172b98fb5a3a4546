// The build plan: for every content page its source, whether it is
// rendered as markup, its layout candidates and whether each exists, its
// output file and the output files of its aliases. Executes no template
// and writes no output file; the targets are reported only where the build
// has made them.
#include <string>

#include "platform/format/format.h"
#include "tpl/tpl.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

Error Site::ShowPlan(std::string& out) {
  if (!Source || Source->Files().empty()) out += "No source files provided.\n";
  for (size_t i = 0; i < Pages.size(); ++i) {
    const Page* p = Pages[i];
    out += p->Source.File ? p->Source.File->Path() : "";
    out += p->IsRenderable() ? " (renderer: markdown)" : " (renderer: n/a)";
    if (Tmpl) {
      for (const std::string& name : p->layouts()) {
        out += Sprintf(" (layout: %s, exists: %t)", name, static_cast<bool>(Tmpl->Lookup(name)));
      }
    }
    out += "\n canonical => ";
    if (!Targets.Page) {
      out += "!no target specified!\n\n";
      continue;
    }
    auto [target, err] = Targets.Page->Translate(p->TargetPath());
    if (err) return err;
    out += target + "\n";
    if (!Targets.Alias) continue;
    for (const Value& alias : p->Aliases) {
      auto [path, aerr] = Targets.Alias->Translate(alias.AsString());
      if (aerr) return aerr;
      out += " " + alias.AsString() + " => " + path + "\n";
    }
    out += "\n";
  }
  return Error();
}

}  // namespace vorn::vornlib
