// TOML reading over toml++: the library parses, this file turns its tree into
// dynamic values with the types the rest of the program expects.
#include <toml++/toml.h>

#include <exception>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"

namespace vorn {

using codec_internal::SyntaxError;

namespace {

constexpr std::string_view kFormat = "toml";

struct TooDeep {
  toml::source_position where;
};

Value FromNode(const toml::node& node, int depth);

Map FromTable(const toml::table& table, int depth) {
  if (depth > kMaxNesting) throw TooDeep{table.source().begin};
  Map m(types::MapStringAny());
  for (const auto& [key, node] : table) m.Set(key.str(), FromNode(node, depth + 1));
  return m;
}

Value FromArray(const toml::array& array, int depth) {
  if (depth > kMaxNesting) throw TooDeep{array.source().begin};
  // An array of tables written as [[x]] sections is a list of maps; an
  // array written inline ([...], even of inline tables) a list of any.
  bool of_tables = !array.empty();
  for (const toml::node& e : array) {
    const toml::table* t = e.as_table();
    if (t == nullptr || t->is_inline()) {
      of_tables = false;
      break;
    }
  }
  List list(of_tables ? types::ListOfMapStringAny() : types::ListOfAny());
  list.reserve(array.size());
  for (const toml::node& e : array) list.push_back(FromNode(e, depth + 1));
  return Value(list);
}

Time FromDateTime(const toml::date& d, const toml::time& t, const Location* loc) {
  return Time::Date(d.year, d.month, d.day, t.hour, t.minute, t.second,
                    static_cast<int>(t.nanosecond), loc);
}

Value FromNode(const toml::node& node, int depth) {
  switch (node.type()) {
    case toml::node_type::table:
      return Value(FromTable(*node.as_table(), depth));
    case toml::node_type::array:
      return FromArray(*node.as_array(), depth);
    case toml::node_type::string:
      return Value::String(node.as_string()->get());
    case toml::node_type::integer:
      return Value::Int64(node.as_integer()->get());
    case toml::node_type::floating_point:
      return Value::Float64(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return Value::Bool(node.as_boolean()->get());
    case toml::node_type::date:
      return Value::Time(FromDateTime(node.as_date()->get(), toml::time{}, Location::UTC()));
    case toml::node_type::time:
      // A time of day alone: on the first day of year 0.
      return Value::Time(FromDateTime(toml::date{0, 1, 1}, node.as_time()->get(), Location::UTC()));
    case toml::node_type::date_time: {
      const toml::date_time& dt = node.as_date_time()->get();
      const Location* loc =
          dt.offset ? codec_internal::ZoneForOffset(dt.offset->minutes * 60) : Location::UTC();
      return Value::Time(FromDateTime(dt.date, dt.time, loc));
    }
    default:
      return Value();
  }
}

// The library builds one nested table a part of a dotted key or table
// header ("a.b.c = 1", "[a.b.c]") and recurses as deep, so tens of thousands
// of parts overflow its stack. This scan counts the parts of each key before
// the library sees the text: dots outside texts and comments, between two of
// the characters that end a key or a value (a number has at most one dot).
Error CheckKeyParts(std::string_view data) {
  size_t dots = 0;
  size_t start = 0;  // where the counted run began
  size_t i = 0;
  auto skip_text = [&](char quote) {
    bool multi = data.substr(i, 3) == std::string(3, quote);
    if (multi) {
      size_t end = data.find(std::string(3, quote), i + 3);
      // A closing run may hold up to two more quotes of the text.
      if (end == std::string_view::npos) return data.size();
      while (end + 3 < data.size() && data[end + 3] == quote) ++end;
      return end + 3;
    }
    for (size_t j = i + 1; j < data.size(); ++j) {
      if (data[j] == '\n') return j;
      if (quote == '"' && data[j] == '\\') {
        ++j;
      } else if (data[j] == quote) {
        return j + 1;
      }
    }
    return data.size();
  };
  while (i < data.size()) {
    char c = data[i];
    switch (c) {
      case '"':
      case '\'':
        i = skip_text(c);
        continue;
      case '#':
        i = data.find('\n', i);
        if (i == std::string_view::npos) i = data.size();
        continue;
      case '.':
        if (++dots >= static_cast<size_t>(kMaxNesting)) {
          size_t first = data.find_first_not_of(" \t", start);
          int line = 0;
          int column = 0;
          codec_internal::LineColumn(data, first, &line, &column);
          return SyntaxError(kFormat, line, column,
                             "a dotted key or table header of more than " +
                                 std::to_string(kMaxNesting) + " parts");
        }
        break;
      case '=':
      case ',':
      case '{':
      case '}':
      case '[':
      case ']':
      case '\n':
        dots = 0;
        start = i + 1;
        break;
      default:
        break;
    }
    ++i;
  }
  return Error();
}

}  // namespace

Result<Map> DecodeTOML(std::string_view data) {
  if (Error err = CheckKeyParts(data)) return {Map(types::MapStringAny()), err};
  try {
    toml::table table = toml::parse(data);
    return {FromTable(table, 0), Error()};
  } catch (const toml::parse_error& e) {
    return {Map(types::MapStringAny()),
            SyntaxError(kFormat, static_cast<int>(e.source().begin.line),
                        static_cast<int>(e.source().begin.column), e.description())};
  } catch (const TooDeep& e) {
    return {
        Map(types::MapStringAny()),
        SyntaxError(kFormat, static_cast<int>(e.where.line), static_cast<int>(e.where.column),
                    "tables and arrays nested more than " + std::to_string(kMaxNesting) + " deep")};
  } catch (const std::exception& e) {
    return {Map(types::MapStringAny()), SyntaxError(kFormat, 0, 0, e.what())};
  } catch (...) {
    return {Map(types::MapStringAny()),
            SyntaxError(kFormat, 0, 0, "unknown failure while reading")};
  }
}

}  // namespace vorn
