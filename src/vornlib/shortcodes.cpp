// Shortcode extraction: the raw body of a page read through the shortcode
// lexer, each top-level shortcode cut out into a record and replaced by a
// numbered placeholder. Whether a shortcode encloses inner content is
// decided by its template: one that uses .Inner takes everything up to the
// next closing tag, nested shortcodes included; closing tags close the
// innermost open shortcode, whatever name they carry.
#include "vornlib/shortcodes.h"

#include <re2/re2.h>

#include <algorithm>
#include <shared_mutex>
#include <unordered_map>

#include "bufferpool/bufferpool.h"
#include "platform/format/format.h"

namespace vorn::vornlib {

const Error shortCodeIllegalState("Illegal shortcode state");

namespace {

// Shortcodes nested deeper than this are refused: the extraction and the
// rendering recurse once per level.
constexpr int kMaxShortcodeDepth = 100;

std::string baseFileName(const Page& p) {
  return p.Source.File ? p.Source.File->BaseFileName() : "";
}

bool isLeftDelim(itemType t) { return t == itemLeftPlainDelim || t == itemLeftMarkupDelim; }
bool isRightDelim(itemType t) { return t == itemRightPlainDelim || t == itemRightMarkupDelim; }

// Which templates use .Inner, by template name, for the whole process.
struct innerCache {
  std::shared_mutex mu;
  std::unordered_map<std::string, bool> flags;
};
innerCache& isInnerShortcodeCache() {
  static innerCache* c = new innerCache();
  return *c;
}

// Where the text made from the tag the lexer is in began, so that a tag in
// error can be taken out again: the length of the output (or of an inner
// list) before the first item of that tag was added.
struct tagMark {
  int64_t tag = -1;
  size_t len = 0;
  std::string key;  // the placeholder added for the tag, if any

  void note(const pagelexer& lexer, const item& it, size_t len_before, std::string_view k = {}) {
    if (it.pos < lexer.tagStart() || tag == lexer.tagStart()) return;
    tag = lexer.tagStart();
    len = len_before;
    key = std::string(k);
  }
  bool covers(const pagelexer& lexer) const { return tag == lexer.tagStart(); }
};

}  // namespace

// ---- the record ------------------------------------------------------------------

std::string shortcode::String() const {
  Value shown = params;
  if (params.kind() == Kind::kMap) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : params.AsMap()) keys.push_back(k.AsString());
    std::sort(keys.begin(), keys.end());
    List l(types::ListOfString());
    for (const std::string& k : keys) {
      l.push_back(Value::String(k + ":" + params.AsMap().Get(k).AsString()));
    }
    shown = Value(l);
  }
  std::string inner_text = "[";
  for (size_t i = 0; i < inner.size(); ++i) {
    if (i) inner_text += ' ';
    if (const auto* s = std::get_if<std::string>(&inner[i])) {
      inner_text += *s;
    } else {
      inner_text += std::get<std::shared_ptr<shortcode>>(inner[i])->String();
    }
  }
  inner_text += ']';
  return Sprintf("%s(%q, %t){%s}", name, shown, doMarkup, inner_text);
}

std::string createShortcodePlaceholder(int n) {
  return "{@{@" + std::string(kShortcodePlaceholderPrefix) + "-" + std::to_string(n) + "@}@}";
}

// ---- templates ---------------------------------------------------------------------

tpl::EngineTemplate getShortcodeTemplate(std::string_view name, tpl::Template* t) {
  if (!t) return tpl::EngineTemplate();
  for (std::string_view folder : {"shortcodes/", "theme/shortcodes/", "_internal/shortcodes/"}) {
    std::string full = std::string(folder) + std::string(name) + ".html";
    if (tpl::EngineTemplate x = t->Lookup(full)) return x;
  }
  return tpl::EngineTemplate();
}

Result<bool> isInnerShortcode(const tpl::EngineTemplate& t) {
  innerCache& cache = isInnerShortcodeCache();
  const std::string& name = t.Name();
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.flags.find(name); it != cache.flags.end()) return {it->second, Error()};
  }
  std::unique_lock lock(cache.mu);
  std::optional<std::string> tree = t.TreeString();
  if (!tree) return {false, Error("Template failed to compile")};
  // An action that mentions .Inner; the printed tree has every action on
  // one line.
  static const RE2 inner_action(R"({{.*?\.Inner.*?}})");
  const bool match = RE2::PartialMatch(*tree, inner_action);
  cache.flags[name] = match;
  return {match, Error()};
}

// ---- extraction ----------------------------------------------------------------------

Result<shortcode> extractShortcode(pageTokens& pt, const Page& p, tpl::Template* t, int depth) {
  shortcode sc;
  bool is_inner = false;
  int cnt = 0;
  tagMark mark;
  while (true) {
    item curr = pt.next();
    if (isLeftDelim(curr.typ)) {
      item next = pt.peek();
      // The delimiter of a closing tag; its closing mark comes next.
      if (next.typ == itemCloseMark) continue;
      if (cnt > 0) {
        // A nested shortcode inside the inner content: it reads this
        // delimiter again, then the item peeked at.
        pt.backup2(curr);
        if (depth + 1 >= kMaxShortcodeDepth) {
          return {std::move(sc),
                  Error(Sprintf("Shortcode '%s' in page '%s' holds shortcodes nested more than "
                                "%d levels deep",
                                sc.name, p.FullFilePath(), kMaxShortcodeDepth))};
        }
        auto [nested, err] = extractShortcode(pt, p, t, depth + 1);
        if (err) return {std::move(sc), err};
        sc.inner.push_back(std::make_shared<shortcode>(std::move(nested)));
      } else {
        sc.doMarkup = curr.typ == itemLeftMarkupDelim;
      }
      ++cnt;
    } else if (isRightDelim(curr.typ)) {
      if (!is_inner) return {std::move(sc), Error()};
    } else if (curr.typ == itemCloseMark) {
      item next = pt.peek();
      if (is_inner) {
        // The name (if any) and the right delimiter of the closing tag.
        pt.consume(isRightDelim(next.typ) ? 1 : 2);
        return {std::move(sc), Error()};
      }
      if (next.typ == itemError) continue;
      return {std::move(sc),
              Error(Sprintf("Shortcode '%s' in page '%s' has no .Inner, yet a closing tag was "
                            "provided",
                            next.val, p.FullFilePath()))};
    } else if (curr.typ == itemText) {
      mark.note(pt.lexer(), curr, sc.inner.size());
      sc.inner.emplace_back(std::string(curr.val));
    } else if (curr.typ == itemName) {
      sc.name = std::string(curr.val);
      tpl::EngineTemplate tmpl = getShortcodeTemplate(sc.name, t);
      if (!tmpl) {
        return {std::move(sc), Error(Sprintf("Unable to locate template for shortcode '%s' in page %s",
                                             sc.name, baseFileName(p)))};
      }
      auto [inner, err] = isInnerShortcode(tmpl);
      if (err) {
        return {std::move(sc),
                Error(Sprintf("Failed to handle template for shortcode '%s' for page '%s': %s",
                              sc.name, baseFileName(p), err.message()))};
      }
      is_inner = inner;
    } else if (curr.typ == itemParam) {
      if (!pt.isValueNext()) continue;
      if (pt.peek().typ == itemParamValue) {
        item value = pt.next();
        if (sc.params.IsAbsent()) sc.params = Value(Map(types::MapStringString()));
        if (sc.params.kind() != Kind::kMap) return {std::move(sc), shortCodeIllegalState};
        Map m = sc.params.AsMap();
        m.Set(std::string(curr.val), Value::String(std::string(value.val)));
        sc.params = Value(m);
      } else {
        if (sc.params.IsAbsent()) sc.params = Value(List(types::ListOfString()));
        if (sc.params.kind() != Kind::kList) return {std::move(sc), shortCodeIllegalState};
        List l = sc.params.AsList();
        l.push_back(Value::String(std::string(curr.val)));
        sc.params = Value(l);
      }
    } else if (curr.typ == itemError || curr.typ == itemEOF) {
      // The text of a tag in error (a broken comment) is not inner content:
      // the page gets the tag verbatim after the extracted part.
      if (curr.typ == itemError && mark.covers(pt.lexer())) sc.inner.resize(mark.len);
      pt.backup();
      return {std::move(sc), Error()};
    }
  }
}

extractedShortcodes extractShortcodes(std::string_view stringToParse, const Page& p,
                                      tpl::Template* t) {
  extractedShortcodes out;
  const size_t first = stringToParse.find("{{");
  if (first == std::string_view::npos) {
    out.content = std::string(stringToParse);
    return out;
  }
  pagelexer lexer("parse-page", stringToParse, static_cast<int64_t>(first));
  pageTokens pt(lexer);
  std::unique_ptr<bufferpool::Buffer> buffer = bufferpool::GetBuffer();
  int id = 1;
  tagMark mark;

  // On failure the page keeps everything from `from` on as it was written.
  auto fail = [&](Error err, size_t from) {
    buffer->Write(stringToParse.substr(std::min(from, stringToParse.size())));
    out.content = buffer->String();
    out.err = std::move(err);
    bufferpool::PutBuffer(std::move(buffer));
    return std::move(out);
  };

  while (true) {
    item curr = pt.next();
    if (curr.typ == itemText) {
      mark.note(lexer, curr, buffer->Len());
      buffer->Write(curr.val);
    } else if (isLeftDelim(curr.typ)) {
      pt.backup();
      auto [sc, err] = extractShortcode(pt, p, t);
      if (err) return fail(std::move(err), static_cast<size_t>(curr.pos));
      if (sc.params.IsAbsent()) sc.params = Value(List(types::ListOfString()));
      std::string key = createShortcodePlaceholder(id++);
      mark.note(lexer, curr, buffer->Len(), key);
      buffer->Write(key);
      out.shortcodes.emplace_back(std::move(key), std::move(sc));
    } else if (curr.typ == itemEOF) {
      break;
    } else if (curr.typ == itemError) {
      const int64_t line = p.lineNumRawContentStart() + lexer.lineNum() - 1;
      Error err(Sprintf("%s:%d: %s", baseFileName(p), line, curr.String()));
      // What was made from the tag in error goes; the tag follows verbatim.
      if (mark.covers(lexer)) {
        buffer->Truncate(mark.len);
        if (!mark.key.empty() && !out.shortcodes.empty() &&
            out.shortcodes.back().first == mark.key) {
          out.shortcodes.pop_back();
        }
      }
      return fail(std::move(err), static_cast<size_t>(lexer.tagStart()));
    }
  }
  out.content = buffer->String();
  bufferpool::PutBuffer(std::move(buffer));
  return out;
}

}  // namespace vorn::vornlib
