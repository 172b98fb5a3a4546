// The template function library: the table of functions every template
// registry installs (FuncMap), and the operations behind its entries.
//
// The operations take dynamic values as the template engine passes them
// (arguments in the order written, a piped value last) and convert them
// themselves, as a rule with tolv's ToStringE and ToIntE. An operation that
// returns an Error stops the template that called it; ref, relref, getJSON,
// getCSV and readDir never fail a template: they log at ERROR and give a
// fallback value instead.
//
// The table is built once, on first use, and only read afterwards; every
// operation keeps no state of its own, so all of them may run on any number
// of render tasks at once.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/template/template.h"
#include "platform/value/value.h"

namespace vorn::tpl {

// The function table by name, in the engine's form.
const tmpl::FuncMap& FuncMap();
// The names in their order of registration.
const std::vector<std::string>& FuncNames();

// ---- Comparisons and maps -------------------------------------------------

// Deep equality after number normalisation (signed kinds to int64, unsigned
// to uint64, floats to float64): 3 equals int64 3, not 3.0.
bool Eq(const Value& x, const Value& y);
bool Ne(const Value& x, const Value& y);
// Order on comparison numbers: numbers, lengths of lists and maps, texts
// read as numbers (two texts that are no numbers compare byte-wise), Unix
// seconds of points in time, 0 for everything else.
bool Gt(const Value& a, const Value& b);
bool Ge(const Value& a, const Value& b);
bool Lt(const Value& a, const Value& b);
bool Le(const Value& a, const Value& b);
// A map[string]interface {} from key, value pairs.
Result<Value> Dictionary(std::span<const Value> values);

// ---- Arithmetic -------------------------------------------------------------

Result<int64_t> Mod(const Value& a, const Value& b);
Result<bool> ModBool(const Value& a, const Value& b);

// ---- Texts ------------------------------------------------------------------

Result<Value> Split(const Value& a, std::string_view delimiter);
Result<std::string> Chomp(const Value& text);
Result<std::string> Replace(const Value& a, const Value& b, const Value& c);
Result<std::string> Trim(const Value& a, std::string_view cutset);
Result<std::string> DateFormat(std::string_view layout, const Value& v);
Result<std::string> Base64Decode(const Value& content);
Result<std::string> Base64Encode(const Value& content);
// Every word's first character in title case.
std::string Title(std::string_view s);

// Characters (code points) from start to end.
Result<std::string> Slicestr(const Value& a, std::span<const Value> start_end);
// A start and an optional length, negative ones counted from the end.
Result<std::string> Substr(const Value& a, std::span<const Value> nums);

// ---- Lists and maps -----------------------------------------------------------

Result<Value> Intersect(const Value& l1, const Value& l2);
Result<bool> In(const Value& l, const Value& v);
Result<Value> First(const Value& limit, const Value& seq);
Result<Value> Last(const Value& limit, const Value& seq);
Result<Value> After(const Value& index, const Value& seq);
Result<bool> IsSet(const Value& a, const Value& key);
Result<Value> ReturnWhenSet(const Value& a, const Value& k);

Result<Value> Where(const Value& seq, const Value& key, std::span<const Value> args);
Result<Value> Sort(const Value& seq, std::span<const Value> args);
Result<Value> Delimit(const Value& seq, const Value& delimiter, std::span<const Value> last);
Result<Value> Apply(const Value& seq, std::string_view fname, std::span<const Value> args);

// ---- Content and references ----------------------------------------------

// The Markdown of the text as trusted HTML, without its enclosing paragraph.
Value Markdownify(std::string_view text);
// Highlighted code as trusted HTML; in may be any text kind.
Value Highlight(const Value& in, std::string_view lang, std::string_view opts);
// The link of the page named by ref, found through the Ref or RelRef method
// of page; never fails (logs and returns ref or the error's text).
Value Ref(const Value& page, std::string_view ref);
Value RelRef(const Value& page, std::string_view ref);

}  // namespace vorn::tpl
