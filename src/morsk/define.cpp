// The define operations of the twenty kinds: K, KP, KVar and KVarP.
#include "morsk/morsk.h"
#include "morsk/values.h"

namespace vorn::morsk {

// KVar and KVarP store the default through the caller's pointer; K and KP
// make storage that the value keeps alive and hand out a pointer to it.
#define MORSK_DEFINE_KIND(K, T, Record)                                                          \
  void FlagSet::K##Var(T* p, std::string_view name, const T& value, std::string_view usage) {    \
    K##VarP(p, name, "", value, usage);                                                          \
  }                                                                                              \
  void FlagSet::K##VarP(T* p, std::string_view name, std::string_view shorthand, const T& value, \
                        std::string_view usage) {                                                \
    *p = value;                                                                                  \
    VarP(std::make_shared<Record>(p), name, shorthand, usage);                                   \
  }                                                                                              \
  T* FlagSet::K(std::string_view name, const T& value, std::string_view usage) {                 \
    return K##P(name, "", value, usage);                                                         \
  }                                                                                              \
  T* FlagSet::K##P(std::string_view name, std::string_view shorthand, const T& value,            \
                   std::string_view usage) {                                                     \
    auto storage = std::make_shared<T>(value);                                                   \
    T* p = storage.get();                                                                        \
    VarP(std::make_shared<Record>(std::move(storage)), name, shorthand, usage);                  \
    return p;                                                                                    \
  }

// Each use defines four FlagSet methods: Int8 gives Int8, Int8P, Int8Var and Int8VarP. The record
// class must be constructible both from a raw T* and from a std::shared_ptr<T>, because the VarP
// form passes the first and the P form the second. The type here is written vorn::Duration because
// the method being defined is also called Duration, and inside the parameter list the plain name
// would find that method instead of the type.
MORSK_DEFINE_KIND(Duration, vorn::Duration, durationValue)
MORSK_DEFINE_KIND(Float32, float, float32Value)
MORSK_DEFINE_KIND(Float64, double, float64Value)
MORSK_DEFINE_KIND(Int, int64_t, intValue)
MORSK_DEFINE_KIND(Int8, int8_t, int8Value)
MORSK_DEFINE_KIND(Int32, int32_t, int32Value)
MORSK_DEFINE_KIND(Int64, int64_t, int64Value)
MORSK_DEFINE_KIND(Uint, uint64_t, uintValue)
MORSK_DEFINE_KIND(Uint8, uint8_t, uint8Value)
MORSK_DEFINE_KIND(Uint16, uint16_t, uint16Value)
MORSK_DEFINE_KIND(Uint32, uint32_t, uint32Value)
MORSK_DEFINE_KIND(Uint64, uint64_t, uint64Value)
MORSK_DEFINE_KIND(String, std::string, stringValue)
MORSK_DEFINE_KIND(StringSlice, std::vector<std::string>, stringSliceValue)
MORSK_DEFINE_KIND(IntSlice, std::vector<int64_t>, intSliceValue)
MORSK_DEFINE_KIND(IP, IPBytes, ipValue)
MORSK_DEFINE_KIND(IPMask, IPBytes, ipMaskValue)
MORSK_DEFINE_KIND(IPNet, IPNetwork, ipNetValue)
#undef MORSK_DEFINE_KIND

// Bool flags may be given without a value: "true".
void FlagSet::BoolVar(bool* p, std::string_view name, const bool& value, std::string_view usage) {
  BoolVarP(p, name, "", value, usage);
}

void FlagSet::BoolVarP(bool* p, std::string_view name, std::string_view shorthand,
                       const bool& value, std::string_view usage) {
  *p = value;
  // VarPF is used instead of VarP because the new Flag is needed below. The default must already
  // be in *p, as VarPF turns the value into text for DefValue. If the name or shorthand clashes,
  // VarPF throws, and by then *p has been overwritten.
  Flag* flag = VarPF(std::make_shared<boolValue>(p), name, shorthand, usage);
  // With this set, a flag given as --verbose alone means true and does not consume the next word:
  // in --verbose false, the word false becomes a positional argument. Turning the flag off takes
  // --verbose=false.
  flag->NoOptDefVal = "true";
}

bool* FlagSet::Bool(std::string_view name, const bool& value, std::string_view usage) {
  return BoolP(name, "", value, usage);
}

bool* FlagSet::BoolP(std::string_view name, std::string_view shorthand, const bool& value,
                     std::string_view usage) {
  auto storage = std::make_shared<bool>(value);
  // The raw pointer has to be taken before the move below, which leaves storage empty.
  bool* p = storage.get();
  Flag* flag = VarPF(std::make_shared<boolValue>(std::move(storage)), name, shorthand, usage);
  flag->NoOptDefVal = "true";
  // The caller does not own this pointer. It stays valid while a set, or another holder of the
  // Flag, keeps the record alive.
  return p;
}

// Counts start at 0 and add one for each appearance without a value: "-1".
void FlagSet::CountVar(int64_t* p, std::string_view name, std::string_view usage) {
  CountVarP(p, name, "", usage);
}

void FlagSet::CountVarP(int64_t* p, std::string_view name, std::string_view shorthand,
                        std::string_view usage) {
  *p = 0;
  // The zero stored above is what VarPF records as DefValue, so the usage line shows [=0].
  Flag* flag = VarPF(std::make_shared<countValue>(p), name, shorthand, usage);
  flag->NoOptDefVal = "-1";
}

int64_t* FlagSet::Count(std::string_view name, std::string_view usage) {
  return CountP(name, "", usage);
}

int64_t* FlagSet::CountP(std::string_view name, std::string_view shorthand,
                         std::string_view usage) {
  // Counts take no default from the caller; the storage is created as zero, so no separate store
  // is needed here.
  auto storage = std::make_shared<int64_t>(0);
  int64_t* p = storage.get();
  Flag* flag = VarPF(std::make_shared<countValue>(std::move(storage)), name, shorthand, usage);
  flag->NoOptDefVal = "-1";
  return p;
}

}  // namespace vorn::morsk
