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

}  // namespace

Result<Map> DecodeTOML(std::string_view data) {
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
