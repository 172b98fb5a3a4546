// The twenty Value kinds of morsk. Each refers to storage owned by whoever
// defined the flag (a caller's variable, or storage the define operation made
// and keeps alive with the value); Set writes through to it.
//
// The bool, number and duration kinds store the reader's result also when
// Set fails (0, or the nearest end of the range; an infinity for a float out
// of range). The two list kinds replace their default on the first Set and
// append on later ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morsk/morsk.h"
#include "platform/time/time.h"

namespace vorn::morsk {

// Storage reached through a pointer, optionally kept alive by the value.
template <class T>
class StorageValue : public Value {
 public:
  explicit StorageValue(T* p) : p_(p) {}
  explicit StorageValue(std::shared_ptr<T> own) : p_(own.get()), own_(std::move(own)) {}
  T* storage() const { return p_; }

 protected:
  T* p_;
  std::shared_ptr<T> own_;
};

class boolValue : public StorageValue<bool> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override { return *p_ ? "true" : "false"; }
  std::string Type() const override { return "bool"; }
  bool IsBoolFlag() const { return true; }
};

class countValue : public StorageValue<int64_t> {
 public:
  using StorageValue::StorageValue;
  // -1 adds one; any other number is stored.
  Error Set(std::string_view text) override;
  std::string String() const override { return std::to_string(*p_); }
  std::string Type() const override { return "count"; }
};

class durationValue : public StorageValue<vorn::Duration> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override { return p_->String(); }
  std::string Type() const override { return "duration"; }
};

class float32Value : public StorageValue<float> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "float32"; }
};

class float64Value : public StorageValue<double> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "float64"; }
};

// Whole numbers read with base prefixes ("0x1F", "017") in the range of T.
template <class T>
class IntegerValue : public StorageValue<T> {
 public:
  IntegerValue(T* p, const char* type) : StorageValue<T>(p), type_(type) {}
  IntegerValue(std::shared_ptr<T> own, const char* type)
      : StorageValue<T>(std::move(own)), type_(type) {}
  Error Set(std::string_view text) override;
  std::string String() const override { return std::to_string(*this->p_); }
  std::string Type() const override { return type_; }

 private:
  const char* type_;
};

#define MORSK_INTEGER_KIND(Record, T, TypeName)                                         \
  class Record : public IntegerValue<T> {                                               \
   public:                                                                              \
    explicit Record(T* p) : IntegerValue(p, TypeName) {}                                \
    explicit Record(std::shared_ptr<T> own) : IntegerValue(std::move(own), TypeName) {} \
  };
MORSK_INTEGER_KIND(intValue, int64_t, "int")
MORSK_INTEGER_KIND(int8Value, int8_t, "int8")
MORSK_INTEGER_KIND(int32Value, int32_t, "int32")
MORSK_INTEGER_KIND(int64Value, int64_t, "int64")
MORSK_INTEGER_KIND(uintValue, uint64_t, "uint")
MORSK_INTEGER_KIND(uint8Value, uint8_t, "uint8")
MORSK_INTEGER_KIND(uint16Value, uint16_t, "uint16")
MORSK_INTEGER_KIND(uint32Value, uint32_t, "uint32")
MORSK_INTEGER_KIND(uint64Value, uint64_t, "uint64")
#undef MORSK_INTEGER_KIND

class stringValue : public StorageValue<std::string> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override {
    p_->assign(text);
    return Error();
  }
  std::string String() const override { return *p_; }
  std::string Type() const override { return "string"; }
};

class stringSliceValue : public StorageValue<std::vector<std::string>> {
 public:
  using StorageValue::StorageValue;
  // One record of comma-separated values.
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "stringSlice"; }

 private:
  bool changed_ = false;
};

class intSliceValue : public StorageValue<std::vector<int64_t>> {
 public:
  using StorageValue::StorageValue;
  // Decimal numbers separated by ",".
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "intSlice"; }

 private:
  bool changed_ = false;
};

class ipValue : public StorageValue<IPBytes> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "ip"; }
};

class ipMaskValue : public StorageValue<IPBytes> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "ipMask"; }
};

class ipNetValue : public StorageValue<IPNetwork> {
 public:
  using StorageValue::StorageValue;
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "ipNet"; }
};

}  // namespace vorn::morsk
