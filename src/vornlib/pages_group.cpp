// Page groupings: by a page member (GroupBy), by a front-matter parameter
// (GroupByParam) and by a printed date (GroupByDate, GroupByPublishDate,
// GroupByParamDate), with the PageGroup record and the PagesGroup list that
// templates walk.
#include <algorithm>
#include <map>

#include "tolv/tolv.h"
#include "vornlib/pages.h"

namespace vorn::vornlib {

namespace {

// The first order word, lower-cased; empty when there is none.
std::string firstWord(std::span<const Value> order) {
  // Callers treat an empty result as "no direction given", so a missing order and one whose first
  // value can't be turned into text both fall back to the default direction of the grouping that
  // asked.
  if (order.empty()) return "";
  auto [s, err] = tolv::ToStringE(order[0]);
  if (err) return "";
  // The cast to unsigned char keeps bytes above 127 in the range std::tolower accepts; a negative
  // char would be undefined behaviour.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "asc" or "desc" for the member and parameter groupings.
std::string keyDirection(std::span<const Value> order) {
  // An unknown word counts as "asc", so "down" sorts ascending. Here "rev" and "reverse" mean
  // descending, while groupByDateField takes the same two words as oldest first.
  std::string w = firstWord(order);
  return w == "desc" || w == "rev" || w == "reverse" ? "desc" : "asc";
}

// Keys in first-seen order with their pages. Texts and whole numbers are
// found through an index; other values by a walk with DeepEqual.
class Groups {
 public:
  // Pushes the page value itself into the group's list, so a group refers to the same page object
  // as the source list and keeps the order in which pages were added.
  void add(const Value& key, const Value& page) {
    groups_[indexOf(key)].second.list().push_back(page);
  }
  // Hands out the storage itself so that sortKeys can reorder it in place. The indexes below hold
  // positions, which a sort makes stale, so every add has to come before it.
  std::vector<std::pair<Value, Pages>>& groups() { return groups_; }

 private:
  size_t indexOf(const Value& key) {
    // The type is part of each index key, so equal texts of two different named types open two
    // groups.
    Kind k = key.kind();
    if (k == Kind::kString) return indexed(texts_, {key.type(), key.AsString()}, key);
    if (IsSignedKind(k)) return indexed(ints_, {key.type(), key.AsInt()}, key);
    if (IsUnsignedKind(k)) return indexed(uints_, {key.type(), key.AsUint()}, key);
    // Values without an index cost one comparison per existing group for every page, which suits
    // keys with few distinct values such as a truth value.
    for (size_t i = 0; i < groups_.size(); ++i) {
      if (DeepEqual(groups_[i].first, key)) return i;
    }
    return open(key);
  }
  template <class M>
  size_t indexed(M& index, typename M::key_type k, const Value& key) {
    auto it = index.find(k);
    // A known key returns its old position; only a new one opens a group. Positions are stored
    // rather than pointers because groups_ may move its elements as it grows.
    if (it != index.end()) return it->second;
    size_t i = open(key);
    index.emplace(std::move(k), i);
    return i;
  }
  size_t open(const Value& key) {
    groups_.emplace_back(key, Pages());
    return groups_.size() - 1;
  }

  std::vector<std::pair<Value, Pages>> groups_;
  std::map<std::pair<const Type*, std::string>, size_t> texts_;
  std::map<std::pair<const Type*, int64_t>, size_t> ints_;
  std::map<std::pair<const Type*, uint64_t>, size_t> uints_;
};

// Orders the groups by key: signed whole numbers numerically, texts
// byte-wise, when every key is of the first key's kind; other keys keep
// their first-seen order.
void sortKeys(std::vector<std::pair<Value, Pages>>& groups, const std::string& direction) {
  // With one group or none there is nothing to order, and the check also makes reading groups[0]
  // valid.
  if (groups.size() < 2) return;
  Kind first = groups[0].first.kind();
  bool ints = IsSignedKind(first);
  bool texts = first == Kind::kString;
  if (!ints && !texts) return;
  for (const auto& g : groups) {
    Kind k = g.first.kind();
    // One key of another kind leaves the whole list unsorted, since AsInt and AsString below are
    // read from both sides of every comparison. Signed kinds of different widths may mix.
    if (ints ? !IsSignedKind(k) : k != Kind::kString) return;
  }
  bool desc = direction == "desc";
  std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    // Descending swaps the operands instead of negating less: equal keys must compare false both
    // ways, or std::sort has no valid ordering. Texts compare by byte, so "News" goes before
    // "news", and numbers by value, so 2 goes before 10.
    bool less = ints ? a.first.AsInt() < b.first.AsInt() : a.first.AsString() < b.first.AsString();
    bool greater = ints ? b.first.AsInt() < a.first.AsInt() : b.first.AsString() < a.first.AsString();
    return desc ? greater : less;
  });
}

// Runs after sortKeys, as the order of the groups here becomes the order templates see.
PagesGroup emit(std::vector<std::pair<Value, Pages>>& groups) {
  PagesGroup out;
  for (auto& [key, pages] : groups) out.push_back(key, pages);
  return out;
}

// Whether a method can give a grouping key: no argument, and one result
// that is no error, or a result and an error.
bool usableForGroupBy(const Signature& sig) {
  if (!sig.params.empty() || sig.variadic) return false;
  if (sig.num_results == 1) return sig.result != types::Error();
  return sig.num_results == 2 && sig.returns_error;
}

// The value a member gives on a page; absent when an embedded record on
// the way (the source file) is missing.
Value memberValue(const Member& m, const Value& page) {
  // Walks from the page through the embedded records that lead to the member. A missing record
  // gives an absent value, which then serves as the page's key, so the page is still grouped.
  Value self = page;
  for (const Field* f : m.via) {
    self = f->get(self);
    if (self.IsAbsent() || self.IsNil()) return Value();
  }
  if (m.method) return m.method->call(self, {}).first;
  return m.field->get(self);
}

// Compares the exact type, so a date written as text doesn't count as a time.
bool isTime(const Value& v) { return v.type() == types::Time(); }

}  // namespace

// ---- PageGroup and PagesGroup ---------------------------------------------------

const Type* PageGroup::RecordType() {
  // Built once, on first use. Key is declared as any type because it may hold a text, a number, a
  // time or whatever else the grouping member gives.
  static const Type* t =
      RecordBuilder<PageGroup>("vornlib.PageGroup")
          .FieldFn("Key", types::Any(), [](const PageGroup& g) { return g.Key; })
          .FieldFn("Pages", PagesType(), [](const PageGroup& g) { return g.Pages.ToValue(); })
          .Build();
  return t;
}

namespace {

// Accepts the list or a pointer to it, as templates may hold either. The handle shares the
// receiver's list, which is what lets Reverse act on the original; any other value gives an empty
// list.
PagesGroup receiverGroups(const Value& self) {
  Value v = self.kind() == Kind::kPointer ? self.Elem() : self;
  if (v.type() != PagesGroupType()) return PagesGroup();
  return PagesGroup(v.AsList());
}

}  // namespace

const Type* PagesGroupType() {
  static const Type* t = Type::NewNamed(
      "vornlib.PagesGroup", Kind::kList,
      {MakeMethod("Len", [](const Value& self) { return static_cast<int>(receiverGroups(self).Len()); }),
       MakeMethod("Reverse", [](const Value& self) { return receiverGroups(self).Reverse().ToValue(); })},
      PageGroup::RecordType());
  return t;
}

// Each call makes a new record, but the pages handle still shares its list with the caller, who
// must not go on filling that list for another group.
void PagesGroup::push_back(Value key, Pages pages) {
  auto g = MakeRef<PageGroup>();
  g->Key = std::move(key);
  g->Pages = std::move(pages);
  list_.push_back(RecordVal(g));
}

// Sums the group sizes, so groups of 2 and 3 pages give 5; size() would give 2.
int64_t PagesGroup::Len() const {
  int64_t n = 0;
  for (size_t i = 0; i < size(); ++i) n += static_cast<int64_t>((*this)[i]->Pages.size());
  return n;
}

PagesGroup PagesGroup::Reverse() {
  // Lists of zero or one group are left untouched. For longer ones every handle that shares the
  // list sees the new order, and a second call restores the old one.
  if (size() > 1) {
    std::vector<Value>& e = list_.mutable_elems();
    std::reverse(e.begin(), e.end());
  }
  return *this;
}

// ---- groupings --------------------------------------------------------------------

Result<Value> Pages::GroupBy(std::string_view key, std::span<const Value> order) const {
  // Comes before the name is checked, so an empty list gives no groups and no error even for an
  // unknown member.
  if (empty()) return {PagesGroup().ToValue(), Error()};
  std::string name(key);
  Member m = Page::RecordType()->Lookup(name);
  // Only names that begin with an ASCII capital are open to templates: "title" is refused though
  // "Title" works.
  bool visible = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
  if (!m || !visible) return {Value(), Error(name + " is neither a field nor a method of Page")};
  if (m.method && !usableForGroupBy(m.method->sig)) {
    return {Value(), Error(name + " is a Page method but you can't use it with GroupBy")};
  }
  Groups groups;
  // Walks in list order, so pages inside a group keep the order of the receiver; only the groups
  // themselves are sorted afterwards.
  for (const Value& page : list_) groups.add(memberValue(m, page), page);
  sortKeys(groups.groups(), keyDirection(order));
  return {emit(groups.groups()).ToValue(), Error()};
}

Result<Value> Pages::GroupByParam(std::string_view key, std::span<const Value> order) const {
  if (empty()) return {PagesGroup().ToValue(), Error()};
  std::string name(key);
  const Type* key_type = nullptr;
  // The first page with a usable value settles the key type for the whole grouping. Lists of texts
  // are passed over, so a later page with a single text can still set it.
  for (size_t i = 0; i < size(); ++i) {
    Value v = (*this)[i]->GetParam(name);
    if (v.IsValid() && v.type() != types::ListOfString()) {
      key_type = v.type();
      break;
    }
  }
  // Also reached when the parameter exists but holds nothing except lists of texts.
  if (!key_type) return {Value(), Error("There is no such a param")};
  Groups groups;
  for (size_t i = 0; i < size(); ++i) {
    Value v = (*this)[i]->getParam(name, false);
    // Leaves out pages without the parameter and those whose value has another type. With 10, 2,
    // 10 and "x" the type is the whole number's, and the page with "x" is in no group.
    if (v.type() != key_type) continue;
    groups.add(v, list_[i]);
  }
  sortKeys(groups.groups(), keyDirection(order));
  return {emit(groups.groups()).ToValue(), Error()};
}

Result<Value> Pages::groupByDateField(const std::function<Pages(const Pages&)>& sorter,
                                      const std::function<std::string(const Page&)>& formatter,
                                      std::span<const Value> order) const {
  PagesGroup out;
  if (empty()) return {out.ToValue(), Error()};
  // Equal keys have to stand next to each other for the loop below, which the sort by date
  // provides for layouts that keep years apart.
  Pages sp = sorter(*this);
  std::string w = firstWord(order);
  // The sorters give oldest first, so newest first is the default and any word but these three,
  // "desc" included, reverses. Pages with equal dates then come out in reversed input order too.
  if (w != "asc" && w != "rev" && w != "reverse") sp = sp.Reverse();
  // The sorter may leave no page at all (no page has the parameter).
  if (sp.empty()) return {out.ToValue(), Error()};
  std::string last_key;
  Pages current;
  for (size_t i = 0; i < sp.size(); ++i) {
    std::string k = formatter(*sp[i]);
    // Compares with the previous key only. A layout that prints just the month name therefore
    // gives two "January" groups when January 2014 and January 2015 have February between them.
    if (i == 0 || k != last_key) {
      // The first page has no finished run before it; without this test an empty group would lead
      // the list.
      if (i > 0) out.push_back(Value::String(last_key), current);
      // A new list is needed rather than a cleared one, because the group just emitted shares the
      // old list.
      current = Pages();
      last_key = std::move(k);
    }
    current.list().push_back(sp.list()[i]);
  }
  // The last run has no following key to close it. The earlier check for an empty sp guarantees it
  // holds at least one page.
  out.push_back(Value::String(last_key), current);
  return {out.ToValue(), Error()};
}

Result<Value> Pages::GroupByDate(std::string_view layout, std::span<const Value> order) const {
  // The formatter refers to this copy, which outlives it because the grouping finishes before this
  // method returns.
  std::string l(layout);
  return groupByDateField([](const Pages& p) { return p.ByDate(); },
                          [&l](const Page& p) { return p.Date.Format(l); }, order);
}

Result<Value> Pages::GroupByPublishDate(std::string_view layout,
                                        std::span<const Value> order) const {
  std::string l(layout);
  return groupByDateField([](const Pages& p) { return p.ByPublishDate(); },
                          [&l](const Page& p) { return p.PublishDate.Format(l); }, order);
}

Result<Value> Pages::GroupByParamDate(std::string_view key, std::string_view layout,
                                      std::span<const Value> order) const {
  std::string name(key), l(layout);
  // Only pages whose parameter holds a point in time take part, sorted by
  // it (whole seconds, oldest first, stably); not cached.
  auto sorter = [&name](const Pages& pages) {
    // Filters into a new list, so the receiver keeps its order. The filter must precede the sort
    // and the formatter, since both call AsTime without checking the value.
    Pages dated;
    for (size_t i = 0; i < pages.size(); ++i) {
      if (isTime(pages[i]->GetParam(name))) dated.list().push_back(pages.list()[i]);
    }
    SortPages(
        [&name](const Page& a, const Page& b) {
          return a.GetParam(name).AsTime().Unix() < b.GetParam(name).AsTime().Unix();
        },
        dated);
    return dated;
  };
  auto formatter = [&name, &l](const Page& p) { return p.GetParam(name).AsTime().Format(l); };
  return groupByDateField(sorter, formatter, order);
}

std::vector<Method> pagesGroupMethods() {
  // Unwraps a pointer receiver, so both forms of the list have these methods. It is captured by
  // copy below because the stored methods outlive this function.
  auto self_pages = [](const Value& self) {
    Value v = self.kind() == Kind::kPointer ? self.Elem() : self;
    return v.type() == PagesType() ? Pages(v.AsList()) : Pages();
  };
  std::vector<Method> m;
  m.push_back(MakeMethod("GroupBy", [self_pages](const Value& self, std::string key,
                                                 std::span<const Value> order) {
    return self_pages(self).GroupBy(key, order);
  }));
  m.push_back(MakeMethod("GroupByParam", [self_pages](const Value& self, std::string key,
                                                      std::span<const Value> order) {
    return self_pages(self).GroupByParam(key, order);
  }));
  m.push_back(MakeMethod("GroupByDate", [self_pages](const Value& self, std::string layout,
                                                     std::span<const Value> order) {
    return self_pages(self).GroupByDate(layout, order);
  }));
  m.push_back(MakeMethod("GroupByPublishDate", [self_pages](const Value& self, std::string layout,
                                                            std::span<const Value> order) {
    return self_pages(self).GroupByPublishDate(layout, order);
  }));
  m.push_back(MakeMethod("GroupByParamDate",
                         [self_pages](const Value& self, std::string key, std::string layout,
                                      std::span<const Value> order) {
                           return self_pages(self).GroupByParamDate(key, layout, order);
                         }));
  return m;
}

}  // namespace vorn::vornlib
