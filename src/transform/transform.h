// The chain of transformers every rendered output passes through before it
// is written: the rewriter that turns root-relative links into absolute (or
// folder-relative) ones, in an HTML form and a form for the escaped HTML
// inside feeds, and the link that injects the live-reload script.
//
// A chain is an ordered list of links. Apply reads the whole input into a
// pooled buffer, runs each link over the current content into a second
// pooled buffer, swaps the two between links, and writes the last result.
// The rewriter does not parse HTML: it scans the bytes once for an
// attribute prefix (src=, href=, srcset=) right after a blank and copies
// the unchanged runs between the spots it rewrites.
//
// The links and their tables are constants; a chain is read-only once made.
// Any number of tasks may apply the same chain at once: each application
// has its own scanner and its own buffers. Apply reports no errors: read
// and write failures of the reader and the writer are not passed on (the
// renderer hands in-memory buffers).
#pragma once

#include <concepts>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "bufferpool/buffer.h"
#include "helpers/reader.h"
#include "platform/error/error.h"

namespace vorn::transform {

// What a link sees: the content to transform, the URL prefix that replaces
// a leading "/", and where the new content goes.
class contentTransformer {
 public:
  virtual ~contentTransformer() = default;
  // The whole input of this link; valid until the link returns.
  virtual std::string_view Content() const = 0;
  // The URL prefix (a base URL ending in "/", or "../" steps).
  virtual std::string_view Path() const = 0;
  // Appends bytes to the output of this link.
  virtual void Write(std::string_view bytes) = 0;
};

// One transformation: reads the whole Content and writes the whole result.
using link = std::function<void(contentTransformer&)>;

// The contentTransformer Apply hands to each link: reads the unread bytes
// of one pooled buffer and appends to the other.
class fromToBuffer final : public contentTransformer {
 public:
  fromToBuffer(std::string_view path, bufferpool::Buffer* from, bufferpool::Buffer* to)
      : path_(path), from_(from), to_(to) {}

  std::string_view Content() const override { return from_->Bytes(); }
  std::string_view Path() const override { return path_; }
  void Write(std::string_view bytes) override { to_->Write(bytes); }

  // Makes the last output the next input and empties the new output.
  void swap() {
    std::swap(from_, to_);
    to_->Reset();
  }
  bufferpool::Buffer* to() const { return to_; }

 private:
  std::string_view path_;
  bufferpool::Buffer* from_;
  bufferpool::Buffer* to_;
};

class chain {
 public:
  chain() = default;
  explicit chain(std::vector<link> links) : links_(std::move(links)) {}

  // Passes the whole content of r through the links, in order, and writes
  // the result to w; path is the URL prefix the links see. Always succeeds.
  Error Apply(helpers::Writer& w, helpers::Reader& r, std::string_view path) const;

  size_t size() const { return links_.size(); }

 private:
  std::vector<link> links_;
};

// The chain of the given links, in that order; none gives a chain that
// copies its input unchanged.
inline chain NewChain(std::vector<link> links) { return chain(std::move(links)); }
template <class... Links>
requires(std::convertible_to<Links, link>&&...) chain NewChain(Links&&... links) {
  return chain(std::vector<link>{link(std::forward<Links>(links))...});
}

// Rewrites root-relative links in src=, href= and srcset= attributes quoted
// with " or ': the leading "/" becomes the URL prefix. "//" links are left
// alone.
void AbsURL(contentTransformer& ct);

// The same for escaped HTML in feeds and sitemaps, where the quotes read
// &#34; and &#39;.
void AbsURLInXML(contentTransformer& ct);

// Puts the live-reload script before every "</body>" (or, when there is
// none, before every "</BODY>", which then reads "</body>").
void LiveReloadInject(contentTransformer& ct);

// The text every "</body>" becomes.
inline constexpr std::string_view kLiveReloadScript =
    "<script data-no-instant>document.write('<script "
    "src=\"/livereload.js?mindelay=10\"></' + 'script>')</script></body>";

}  // namespace vorn::transform
