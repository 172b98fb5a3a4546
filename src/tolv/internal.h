// Helpers shared by the conversion files.
#pragma once

#include "notewarden/notewarden.h"
#include "platform/value/value.h"

namespace vorn::tolv::internal {

// Writes "LABEL TYPE" at DEBUG (out of line: the common case is that DEBUG
// goes nowhere and nothing is formatted).
[[gnu::noinline, gnu::cold]] void LogCall(const char* label, const Value& v);

inline void Called(const char* label, const Value& v) {
  if (notewarden::DEBUG.enabled()) [[unlikely]] {
    LogCall(label, v);
  }
}

// "Unable to Cast %#v to WHAT" and the like: format applied to v alone.
Error CastError(const char* format, const Value& v);

// The composite types the conversions produce and match, made once.
const Type* MapAnyString();      // map[interface {}]string
const Type* MapStringStrings();  // map[string][]string
const Type* MapAnyStrings();     // map[interface {}][]string
const Type* MapStringAnys();     // map[string][]interface {}
const Type* MapAnyAnys();        // map[interface {}][]interface {}

}  // namespace vorn::tolv::internal
