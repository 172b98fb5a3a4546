// Publishing targets: where in the publish folder a page, a file or an alias
// of a page is written, and the writing itself.
//
// PagePub turns a page's path into a pretty path (a folder holding an index
// file) or an ugly one (a file per page); Filesystem keeps a file's path as
// it is; HTMLRedirectAlias checks an alias and writes a small HTML page that
// redirects to the page's permalink. Everything is written through
// WriteToDisk into the program-wide DestinationFS.
//
// Every path is checked after cleaning to stay inside the publish folder:
// one that would leave it (a page url, a slug or a term holding "..") is
// reported at ERROR with the path it came from and not written, and the
// build goes on, as for an invalid alias. Translate returns that check's
// error.
//
// Targets hold only their settings and are used by many rendering tasks at
// once; nothing here changes after construction.
#pragma once

#include <string>
#include <string_view>

#include "helpers/reader.h"
#include "platform/error/error.h"

namespace vorn::target {

// The page and file targets.
class Output {
 public:
  virtual ~Output() = default;
  virtual Error Publish(std::string_view path, helpers::Reader& r) = 0;
  virtual Result<std::string> Translate(std::string_view path) = 0;
};

// The relative form of a target path, without the publish folder; callers
// ask an Output for it with dynamic_cast.
class OptionalTranslator {
 public:
  virtual ~OptionalTranslator() = default;
  virtual Result<std::string> TranslateRelative(std::string_view path) = 0;
};

// The alias target.
class AliasPublisher {
 public:
  virtual ~AliasPublisher() = default;
  virtual Error Publish(std::string_view alias, std::string_view permalink) = 0;
  virtual Result<std::string> Translate(std::string_view alias) = 0;
};

// Keeps the path: PublishDir joined with it.
class Filesystem final : public Output {
 public:
  Filesystem() = default;
  explicit Filesystem(std::string publish_dir) : PublishDir(std::move(publish_dir)) {}

  Error Publish(std::string_view path, helpers::Reader& r) override;
  Result<std::string> Translate(std::string_view path) override;

  std::string PublishDir;
};

// Pretty or ugly page paths: "post/first.md" is "post/first/index.html",
// or "post/first.html" with UglyURLs.
class PagePub final : public Output, public OptionalTranslator {
 public:
  Error Publish(std::string_view path, helpers::Reader& r) override;
  Result<std::string> Translate(std::string_view path) override;
  Result<std::string> TranslateRelative(std::string_view path) override;

  bool UglyURLs = false;
  // With its leading dot; empty means ".html".
  std::string DefaultExtension;
  // May be empty: Translate then gives the relative path.
  std::string PublishDir;

 private:
  std::string extension(std::string_view ext) const;
};

// The data of a redirect page.
struct AliasNode {
  std::string Permalink;
};

// The templates a redirect page is made from: "alias", and "alias-xhtml"
// for a path ending in ".xhtml".
class AliasTemplateSet {
 public:
  virtual ~AliasTemplateSet() = default;
  virtual Error ExecuteTemplate(std::string& out, std::string_view name,
                                const AliasNode& data) const = 0;
};

// The start-up set: HTML templates of an HTML5 document whose head holds
// the canonical link, the content type and the refresh instruction, the
// permalink escaped by the engine for each place (URL attribute, attribute
// value). Parsed on first use, then only executed.
const AliasTemplateSet& DefaultAliasTemplates();

class HTMLRedirectAlias final : public AliasPublisher {
 public:
  // An invalid alias is logged at ERROR ("%s, skipping.") and is no error.
  Error Publish(std::string_view alias, std::string_view permalink) override;
  // The checked alias as a path in the publish folder; its warnings (names
  // Windows cannot hold) are logged at WARN, its translation at INFO.
  Result<std::string> Translate(std::string_view alias) override;

  std::string PublishDir;
  // Null means DefaultAliasTemplates().
  const AliasTemplateSet* Templates = nullptr;
};

// The error (code kInvalid) of a target path that, cleaned, is not inside
// publish_dir; with an empty publish_dir, of one that climbs out with "..".
Error CheckInsidePublishDir(std::string_view publish_dir, std::string_view source,
                            std::string_view target);

}  // namespace vorn::target
