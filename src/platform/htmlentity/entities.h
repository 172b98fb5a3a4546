// The table of HTML5 named character references behind UnescapeHTML
// (generated into entities_data.cpp by gen_html_entities.py).
#pragma once

#include <cstddef>

namespace vorn::htmlentity_internal {

struct Entity {
  const char* name;   // without "&", with its ";" when the name has one
  const char* value;  // the characters it stands for, UTF-8
};

extern const Entity kEntities[];
extern const size_t kEntityCount;
extern const size_t kLongestEntityName;

}  // namespace vorn::htmlentity_internal
