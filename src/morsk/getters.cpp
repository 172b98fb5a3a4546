// The typed getters: a flag's String read back by its kind.
#include <cmath>
#include <limits>

#include "morsk/morsk.h"
#include "morsk/readers.h"
#include "platform/format/strconv.h"

namespace vorn::morsk {

// Looks the flag up and compares its kind name exactly, so two kinds that share a C++ type stay
// apart: a flag of kind "int64" cannot be read through GetInt, although both return int64_t. On
// success the result is the text of the current value, which the typed getters then parse again.
Result<std::string> FlagSet::getFlagType(std::string_view name, std::string_view type) const {
  Flag* flag = Lookup(name);
  // Has to come before the Type call below, which dereferences the flag.
  if (!flag) return {"", Error("flag accessed but not defined: " + std::string(name))};
  std::string actual = flag->Value->Type();
  if (actual != type) {
    return {"", Error("trying to get " + std::string(type) + " value of flag of type " + actual)};
  }
  return {flag->Value->String(), Error()};
}

namespace {

// Reads text with conv; on any error the kind's zero value comes back.
template <class T, class Conv>
Result<T> Get(const Result<std::string>& text, Conv conv) {
  // A lookup or kind error is passed on unchanged and conv does not run, so conv sees only text
  // from a flag of the right kind.
  if (text.second) return {T{}, text.second};
  return conv(text.first);
}

// Takes the bit width from T, so int8_t is read with 8 bits and accepts -128 to 127. ReadInt has
// already checked that range, so the narrowing cast loses nothing.
template <class T>
Result<T> SignedOf(const std::string& s) {
  auto [v, err] = ReadInt(s, static_cast<int>(sizeof(T) * 8));
  // On a range error ReadInt also returns the nearest limit, such as 127 for "300" in 8 bits. That
  // value is dropped here and the caller gets 0 with the error.
  if (err) return {T{}, err};
  return {static_cast<T>(v), Error()};
}

// The unsigned counterpart: for uint8_t the width is 8 and the largest accepted value 255. As in
// SignedOf, the clamped value of a range error is replaced by 0.
template <class T>
Result<T> UnsignedOf(const std::string& s) {
  auto [v, err] = ReadUint(s, static_cast<int>(sizeof(T) * 8));
  if (err) return {T{}, err};
  return {static_cast<T>(v), Error()};
}

// Strips the brackets at both ends, then cuts at each comma. "[a,,b]" gives "a", "" and "b",
// because empty items between commas are kept.
std::vector<std::string> SliceItems(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == '[' || s[b] == ']')) ++b;
  while (e > b && (s[e - 1] == '[' || s[e - 1] == ']')) --e;
  std::vector<std::string> out;
  // Without this return, "[]" would give one empty item instead of an empty list, since the loop
  // below adds an item before it tests for the end.
  if (b == e) return out;
  std::string_view rest(s.data() + b, e - b);
  for (;;) {
    size_t comma = rest.find(',');
    // With no comma left, substr(0, npos) takes the whole remainder, so the last item is added
    // before the loop stops.
    out.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

Result<bool> FlagSet::GetBool(std::string_view name) const {
  return Get<bool>(getFlagType(name, "bool"), [](const std::string& s) { return ReadBool(s); });
}

Result<int64_t> FlagSet::GetCount(std::string_view name) const {
  // Counts are read as plain decimal, without the base prefixes that SignedOf accepts.
  return Get<int64_t>(getFlagType(name, "count"), [](const std::string& s) -> Result<int64_t> {
    auto [v, err] = ReadDecimal(s);
    if (err) return {0, err};
    return {v, Error()};
  });
}

Result<vorn::Duration> FlagSet::GetDuration(std::string_view name) const {
  return Get<vorn::Duration>(getFlagType(name, "duration"),
                             [](const std::string& s) -> Result<vorn::Duration> {
                               auto [d, err] = ParseDuration(s);
                               if (err) return {vorn::Duration(), err};
                               return {d, Error()};
                             });
}

Result<float> FlagSet::GetFloat32(std::string_view name) const {
  return Get<float>(getFlagType(name, "float32"), [](const std::string& s) -> Result<float> {
    // The width of 32 matches the float this getter returns; GetFloat64 passes 64 and needs no
    // cast.
    auto [v, err] = ParseFloat(s, 32);
    if (err) return {0.0f, err};
    return {static_cast<float>(v), Error()};
  });
}

Result<double> FlagSet::GetFloat64(std::string_view name) const {
  return Get<double>(getFlagType(name, "float64"), [](const std::string& s) -> Result<double> {
    auto [v, err] = ParseFloat(s, 64);
    if (err) return {0.0, err};
    return {v, Error()};
  });
}

Result<int64_t> FlagSet::GetInt(std::string_view name) const {
  // Uses ReadDecimal where GetInt64 uses ReadInt, so a leading zero does not switch the base here:
  // "010" reads as 10, not 8.
  return Get<int64_t>(getFlagType(name, "int"), [](const std::string& s) -> Result<int64_t> {
    auto [v, err] = ReadDecimal(s);
    if (err) return {0, err};
    return {v, Error()};
  });
}

Result<int8_t> FlagSet::GetInt8(std::string_view name) const {
  return Get<int8_t>(getFlagType(name, "int8"), SignedOf<int8_t>);
}
Result<int32_t> FlagSet::GetInt32(std::string_view name) const {
  return Get<int32_t>(getFlagType(name, "int32"), SignedOf<int32_t>);
}
Result<int64_t> FlagSet::GetInt64(std::string_view name) const {
  return Get<int64_t>(getFlagType(name, "int64"), SignedOf<int64_t>);
}
Result<uint64_t> FlagSet::GetUint(std::string_view name) const {
  return Get<uint64_t>(getFlagType(name, "uint"), UnsignedOf<uint64_t>);
}
Result<uint8_t> FlagSet::GetUint8(std::string_view name) const {
  return Get<uint8_t>(getFlagType(name, "uint8"), UnsignedOf<uint8_t>);
}
Result<uint16_t> FlagSet::GetUint16(std::string_view name) const {
  return Get<uint16_t>(getFlagType(name, "uint16"), UnsignedOf<uint16_t>);
}
Result<uint32_t> FlagSet::GetUint32(std::string_view name) const {
  return Get<uint32_t>(getFlagType(name, "uint32"), UnsignedOf<uint32_t>);
}
Result<uint64_t> FlagSet::GetUint64(std::string_view name) const {
  return Get<uint64_t>(getFlagType(name, "uint64"), UnsignedOf<uint64_t>);
}

Result<std::string> FlagSet::GetString(std::string_view name) const {
  return getFlagType(name, "string");
}

Result<std::vector<std::string>> FlagSet::GetStringSlice(std::string_view name) const {
  return Get<std::vector<std::string>>(
      getFlagType(name, "stringSlice"),
      [](const std::string& s) -> Result<std::vector<std::string>> {
        // Splitting cannot fail, so the only errors this getter returns come from getFlagType.
        return {SliceItems(s), Error()};
      });
}

Result<std::vector<int64_t>> FlagSet::GetIntSlice(std::string_view name) const {
  return Get<std::vector<int64_t>>(getFlagType(name, "intSlice"),
                                   [](const std::string& s) -> Result<std::vector<int64_t>> {
                                     std::vector<int64_t> out;
                                     for (const std::string& item : SliceItems(s)) {
                                       auto [v, err] = ReadDecimal(item);
                                       // One unreadable item fails the whole list, and the numbers
                                       // read before it are discarded. An empty item counts as
                                       // unreadable, while "[]" is a valid empty list.
                                       if (err) return {{}, err};
                                       out.push_back(v);
                                     }
                                     return {out, Error()};
                                   });
}

Result<IPBytes> FlagSet::GetIP(std::string_view name) const {
  return Get<IPBytes>(getFlagType(name, "ip"), [](const std::string& s) -> Result<IPBytes> {
    auto ip = ParseIP(s);
    // ParseIP gives no reason for a refusal, so the message quotes the text. "<nil>", which
    // IPString writes for an empty address, has neither dot nor colon and ends here.
    if (!ip) return {{}, Error("invalid string being converted to IP address: " + s)};
    return {*ip, Error()};
  });
}

Result<IPBytes> FlagSet::GetIPv4Mask(std::string_view name) const {
  return Get<IPBytes>(getFlagType(name, "ipMask"), [](const std::string& s) -> Result<IPBytes> {
    auto mask = ParseIPv4Mask(s);
    if (!mask) return {{}, Error("invalid string being converted to IP mask: " + s)};
    return {*mask, Error()};
  });
}

Result<IPNetwork> FlagSet::GetIPNet(std::string_view name) const {
  return Get<IPNetwork>(getFlagType(name, "ipNet"), [](const std::string& s) -> Result<IPNetwork> {
    // ParseCIDR accepts no surrounding blanks, hence the trim. Its own error is replaced below by
    // one that quotes the untrimmed text.
    auto [net, err] = ParseCIDR(TrimSpace(s));
    if (err) {
      return {{}, Error("invalid string being converted to IPNet: " + s)};
    }
    return {net, Error()};
  });
}

}  // namespace vorn::morsk
