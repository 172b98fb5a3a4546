// The site model's records that templates reach by name. So far: the
// sitemap settings of a node and the permalink pattern types; the page,
// node and site records join them here.
#pragma once

#include <string>

#include "platform/value/record.h"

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

// vornlib.PathPattern: a permalink pattern of ":"-tokens and fixed text.
const Type* PathPatternType();
// vornlib.PermalinkOverrides: a map from section name to PathPattern.
const Type* PermalinkOverridesType();

}  // namespace vorn::vornlib
