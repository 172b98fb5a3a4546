/*
 * Works on slash-separated paths as text, without resolving links or checking that anything
 * exists; only Abs asks the system, for the current directory. Clean produces the normal form, and
 * Join, Dir, Rel and Abs pass their input or result through it. Split, Base and Ext cut the string
 * as given and do not resolve "." or "..".
 */
#include "platform/path/path.h"

#include <unistd.h>

#include <cerrno>

namespace vorn::path {

std::string Clean(std::string_view p) {
  if (p.empty()) return ".";
  const bool rooted = p[0] == '/';
  std::vector<std::string_view> kept;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view elem = p.substr(i, j - i);
    i = j + 1;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // ".." removes the name before it, but not another "..", which has nothing known to cancel:
      // "a/../../b" becomes "../b". At the root it is dropped, so "/../a" becomes "/a".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(elem);
      }
      continue;
    }
    kept.push_back(elem);
  }
  std::string out;
  out.reserve(p.size());
  if (rooted) out.push_back('/');
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out.push_back('/');
    out.append(kept[k]);
  }
  if (out.empty()) return ".";
  return out;
}

std::string Join(const std::vector<std::string_view>& elems) {
  std::string joined;
  bool any = false;
  for (std::string_view e : elems) {
    if (e.empty()) continue;
    if (any) joined.push_back('/');
    joined.append(e);
    any = true;
  }
  if (!any) return "";
  return Clean(joined);
}

std::pair<std::string, std::string> Split(std::string_view p) {
  size_t i = p.rfind('/');
  if (i == std::string_view::npos) return {"", std::string(p)};
  return {std::string(p.substr(0, i + 1)), std::string(p.substr(i + 1))};
}

std::string Base(std::string_view p) {
  if (p.empty()) return ".";
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  if (p.empty()) return "/";
  size_t i = p.rfind('/');
  if (i != std::string_view::npos) p = p.substr(i + 1);
  return std::string(p);
}

// Only the last slash counts: "a/b/" gives "a/b", though Base gives "b" for it, and a name without
// a slash gives ".".
std::string Dir(std::string_view p) { return Clean(Split(p).first); }

std::string Ext(std::string_view p) {
  for (size_t i = p.size(); i > 0; --i) {
    char c = p[i - 1];
    if (c == '/') break;
    if (c == '.') return std::string(p.substr(i - 1));
  }
  return "";
}

bool IsAbs(std::string_view p) { return !p.empty() && p[0] == '/'; }

namespace {

std::vector<std::string_view> Elements(std::string_view p) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (j > i) out.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

Result<std::string> Rel(std::string_view base_in, std::string_view target_in) {
  std::string base = Clean(base_in);
  std::string target = Clean(target_in);
  if (base == target) return {".", Error()};
  // So that "." adds no element to climb out of: from "." to "a" gives "a", not "../a".
  if (base == ".") base.clear();
  const bool base_rooted = IsAbs(base);
  const bool target_rooted = IsAbs(target);
  auto fail = [&] {
    return Result<std::string>{
        "", Error("Rel: can't make " + target + " relative to " + Clean(base_in))};
  };
  if (base_rooted != target_rooted) return fail();
  std::vector<std::string_view> b = Elements(base);
  std::vector<std::string_view> t = Elements(target);
  size_t common = 0;
  while (common < b.size() && common < t.size() && b[common] == t[common]) ++common;
  // The name of the folder that ".." left is unknown, so there is no way back down into it, as
  // from "../a" to "b".
  if (common < b.size() && b[common] == "..") return fail();
  std::string out;
  // One ".." for each base element not shared, then the rest of the target: from "a/b" to "a/c/d"
  // gives "../c/d".
  for (size_t k = common; k < b.size(); ++k) {
    if (!out.empty()) out.push_back('/');
    out.append("..");
  }
  for (size_t k = common; k < t.size(); ++k) {
    if (!out.empty()) out.push_back('/');
    out.append(t[k]);
  }
  if (out.empty()) out = ".";
  return {out, Error()};
}

Result<std::string> Abs(std::string_view p) {
  if (IsAbs(p)) return {Clean(p), Error()};
  std::string buf(4096, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    // ERANGE means the buffer was too small, so it is doubled and tried again; other errors end
    // the loop.
    if (errno != ERANGE) return {"", Error::FromErrno(errno, "getwd")};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return {Join(buf, p), Error()};
}

}  // namespace vorn::path
