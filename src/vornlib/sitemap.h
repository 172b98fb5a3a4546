// The sitemap settings of a node, from front matter or the site's
// defaults.
#pragma once

#include <string>

#include "platform/value/record.h"
#include "platform/value/value.h"

namespace vorn::vornlib {

// The sitemap settings of one node: a change frequency and a priority,
// where a priority of -1 means "not set".
class Sitemap : public Object {
 public:
  std::string ChangeFreq;
  double Priority = -1;

  static const Type* RecordType();
};

// A Sitemap record value with an empty change frequency and priority -1.
Value NewSitemapValue();

// A Sitemap from a map with text keys: "priority" (to float64) and
// "changefreq" (to text), matched exactly; any other key is warned about
// ("Unknown Sitemap field: %s\n").
Ref<Sitemap> parseSitemap(const Map& in);

}  // namespace vorn::vornlib
