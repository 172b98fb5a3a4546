/*
 * Turns flag text into typed storage and back. Each Set passes its text, whole or in pieces, to a
 * reader and writes the result through p_. The bool, number and duration kinds write something
 * even when the reading fails, while the list and address kinds return early on an error and leave
 * the storage as it was. String formats whatever the storage holds at that moment, so it also
 * shows changes made directly to the caller's variable.
 */
#include "morsk/values.h"

#include <type_traits>

#include "morsk/readers.h"
#include "platform/format/strconv.h"

namespace vorn::morsk {

Error boolValue::Set(std::string_view text) {
  auto [v, err] = ReadBool(text);
  *p_ = v;
  return err;
}

Error countValue::Set(std::string_view text) {
  auto [v, err] = ReadInt(text, 64);
  // Only a good reading gives -1, since a failed one gives 0 or an end of the 64-bit range, so no
  // error is lost here. With 10 stored, "-1" leaves 11.
  if (v == -1) {
    *p_ += 1;
    return Error();
  }
  *p_ = v;
  return err;
}

Error durationValue::Set(std::string_view text) {
  auto [d, err] = ParseDuration(text);
  *p_ = err ? vorn::Duration() : d;
  return err;
}

Error float32Value::Set(std::string_view text) {
  // A failed reading gives 0, or an infinity for a number out of range.
  auto [v, err] = ParseFloat(text, 32);
  *p_ = static_cast<float>(v);
  return err;
}

std::string float32Value::String() const { return FormatFloat(*p_, 'g', -1, 32); }

Error float64Value::Set(std::string_view text) {
  auto [v, err] = ParseFloat(text, 64);
  *p_ = v;
  return err;
}

std::string float64Value::String() const { return FormatFloat(*p_, 'g', -1, 64); }

template <class T>
Error IntegerValue<T>::Set(std::string_view text) {
  // The reader limits the number to this width, so the casts below lose nothing: for int8_t, "200"
  // comes back as 127 with an error.
  constexpr int bits = static_cast<int>(sizeof(T) * 8);
  if constexpr (std::is_signed_v<T>) {
    auto [v, err] = ReadInt(text, bits);
    *this->p_ = static_cast<T>(v);
    return err;
  } else {
    auto [v, err] = ReadUint(text, bits);
    *this->p_ = static_cast<T>(v);
    return err;
  }
}

// Set is defined only in this source file, so a kind over a new T also needs a line here to link.
template class IntegerValue<int64_t>;
template class IntegerValue<int8_t>;
template class IntegerValue<int32_t>;
template class IntegerValue<uint64_t>;
template class IntegerValue<uint8_t>;
template class IntegerValue<uint16_t>;
template class IntegerValue<uint32_t>;

Error stringSliceValue::Set(std::string_view text) {
  auto [fields, err] = ReadCSVRecord(text);
  // Returning before changed_ is set keeps the default, and the next good text still replaces it.
  if (err) return err;
  if (!changed_) {
    *p_ = std::move(fields);
  } else {
    p_->insert(p_->end(), fields.begin(), fields.end());
  }
  changed_ = true;
  return Error();
}

std::string stringSliceValue::String() const {
  std::string out = "[";
  for (size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) out += ",";
    out += (*p_)[i];
  }
  return out + "]";
}

Error intSliceValue::Set(std::string_view text) {
  std::vector<int64_t> numbers;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    auto [v, err] = ReadDecimal(piece);
    if (err) return err;
    // Numbers gather here first, so in "1, 2" the bad " 2" also discards the 1.
    numbers.push_back(v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!changed_) {
    *p_ = std::move(numbers);
  } else {
    p_->insert(p_->end(), numbers.begin(), numbers.end());
  }
  changed_ = true;
  return Error();
}

std::string intSliceValue::String() const {
  std::string out = "[";
  for (size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string((*p_)[i]);
  }
  return out + "]";
}

Error ipValue::Set(std::string_view text) {
  auto ip = ParseIP(TrimSpace(text));
  if (!ip) return Error("failed to parse IP: " + Quote(text), ErrorCode::kInvalid);
  *p_ = std::move(*ip);
  return Error();
}

std::string ipValue::String() const { return IPString(*p_); }

Error ipMaskValue::Set(std::string_view text) {
  auto mask = ParseIPv4Mask(text);
  if (!mask) return Error("failed to parse IP mask: " + Quote(text), ErrorCode::kInvalid);
  *p_ = std::move(*mask);
  return Error();
}

std::string ipMaskValue::String() const { return MaskString(*p_); }

Error ipNetValue::Set(std::string_view text) {
  auto [net, err] = ParseCIDR(TrimSpace(text));
  if (err) return err;
  *p_ = std::move(net);
  return Error();
}

std::string ipNetValue::String() const { return IPNetString(*p_); }

}  // namespace vorn::morsk
