// The start-up alias templates: two HTML templates parsed once, on first
// use, and executed for every alias. The engine escapes the permalink for
// each place it stands in: in the href of the canonical link as a URL
// (unsafe schemes refused, the URL normalised, then attribute-escaped), in
// the refresh instruction as a plain attribute value.
#include "platform/htmltemplate/htmltemplate.h"
#include "platform/value/record.h"
#include "target/target.h"

namespace vorn::target {

namespace {

// The page with the html element's opening tag given by `html_open`.
std::string AliasPage(std::string_view html_open) {
  std::string page = "<!DOCTYPE html>";
  page += html_open;
  page +=
      "<head><link rel=\"canonical\" href=\"{{ .Permalink }}\"/>"
      "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
      "<meta http-equiv=\"refresh\" content=\"0;url={{ .Permalink }}\" /></head></html>";
  return page;
}

// The record the templates read the permalink from.
class AliasRecord final : public Object {
 public:
  explicit AliasRecord(std::string permalink) : Permalink(std::move(permalink)) {}
  std::string Permalink;

  static const Type* RecordType() {
    static const Type* t = RecordBuilder<AliasRecord>("target.AliasNode")
                               .Field("Permalink", &AliasRecord::Permalink)
                               .Build();
    return t;
  }
};

class DefaultTemplates final : public AliasTemplateSet {
 public:
  DefaultTemplates() : set_(htmltmpl::Template::New("alias")) {
    parse_err_ = set_.Parse(AliasPage("<html>"));
    if (!parse_err_) {
      parse_err_ = set_.NewAssociated("alias-xhtml")
                       .Parse(AliasPage("<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    }
  }

  Error ExecuteTemplate(std::string& out, std::string_view name,
                        const AliasNode& data) const override {
    if (parse_err_) return parse_err_;
    return set_.ExecuteTemplate(out, name, RecordPtr(MakeRef<AliasRecord>(data.Permalink)));
  }

 private:
  htmltmpl::Template set_;
  Error parse_err_;
};

}  // namespace

const AliasTemplateSet& DefaultAliasTemplates() {
  static const DefaultTemplates templates;
  return templates;
}

}  // namespace vorn::target
