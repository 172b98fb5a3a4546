// The scratchpad of a node or page: a small key-value store that templates
// write and read while they run. Every operation holds the scratchpad's
// lock for its whole work, so any number of render tasks may use one at
// once. The writing operations give the empty text, so an action that calls
// them prints nothing.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>

#include "platform/value/record.h"

namespace vorn::vornlib {

class Scratch : public Object {
 public:
  // Template operations.
  Result<std::string> Add(std::string key, const Value& newAddend);
  std::string Set(std::string key, const Value& value);
  Value Get(std::string key) const;
  std::string SetInMap(std::string key, std::string mapKey, const Value& value);
  Value GetSortedMapValues(std::string key) const;

  // Drops every entry (the build cuts scratchpads that hold pages).
  void clear();

  static const Type* RecordType();

 private:
  mutable std::shared_mutex mu_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace vorn::vornlib
