// The escaper pass: walks a template and everything it calls, tracking the
// HTML context over the template text, and rewrites the trees so that every
// printing action runs the escapers of the context it prints in. Text nodes
// lose their comments and stray '<'; calls made outside HTML text go to
// copies of the called template escaped for that context.
//
// The rewriting is committed only when the whole analysis succeeds; then
// every tree it touched is marked escaped (its annotation holds its output
// context) and is never rewritten again. Runs under the name space's lock.
#pragma once

#include <memory>
#include <string>

#include "platform/error/error.h"
#include "platform/htmltemplate/context.h"
#include "platform/template/node.h"

namespace vorn::htmltmpl {

// What the escaper reads from and adds to the name space.
class EscapeHost {
 public:
  virtual ~EscapeHost() = default;
  // The registered tree of a template, or null.
  virtual std::shared_ptr<tmpl::Tree> TextTree(const std::string& name) = 0;
  // Whether the name space has a record of that name (perhaps without tree).
  virtual bool HasRecord(const std::string& name) = 0;
  // The tree as it was before the escaper first rewrote it (null when it
  // never did); copies for other contexts are made from it.
  virtual std::shared_ptr<tmpl::Tree> Pristine(const std::shared_ptr<tmpl::Tree>& tree) = 0;
  virtual void SavePristine(const std::shared_ptr<tmpl::Tree>& tree) = 0;
  // Registers the copy of a template made for another context.
  virtual void AddDerived(const std::string& name, std::shared_ptr<tmpl::Tree> tree) = 0;
};

enum class EndCheck { kMustEndInText, kAnyEnd };

// Escapes tree, the template called name, from the start of an HTML
// document. With kMustEndInText it must end in HTML text. An escaped tree
// is not analysed again: its recorded output context is used.
Error EscapeTemplate(EscapeHost& host, const std::shared_ptr<tmpl::Tree>& tree,
                     const std::string& name, EndCheck end);

// The output context recorded for an escaped tree.
bool EscapedContext(const tmpl::Tree& tree, Context* out);

}  // namespace vorn::htmltmpl
