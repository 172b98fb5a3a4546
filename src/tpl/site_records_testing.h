// Stand-ins for the records the built-in templates read: nodes and pages,
// the site, authors, taxonomies, pagers and shortcode data, with the
// members those templates use.
#pragma once

#include <string>
#include <vector>

#include "platform/value/record.h"

namespace vorn::tpl::testing::site {

// Gives the text the HTML type instead of the plain string type, as the Summary, Content and Inner
// members have it.
inline Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

// The map's type fixes its values as texts, like the Social maps below. Params maps are of the
// looser MapStringAny type, so a test that needs mixed values builds its own.
inline Value TextMap(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Map m(types::MapStringString());
  for (const auto& [k, v] : entries) m.Set(k, Value::String(v));
  return Value(m);
}

// The list's type is "any" although each item is a text. Positional below builds a list of strings
// instead, so the two differ in type even with the same items.
inline Value AnyList(std::initializer_list<const char*> items) {
  List l(types::ListOfAny());
  for (const char* s : items) l.push_back(Value::String(s));
  return Value(l);
}

class FakeSitemap : public Object {
 public:
  std::string ChangeFreq;
  // Starts below zero, which keeps a priority that was never set apart from a real priority of 0.
  double Priority = -1;
  static const Type* RecordType() {
    // Built on the first call and then shared, so each later call gives the same pointer. The
    // other RecordType functions work in the same way. A new member must be registered here too,
    // since templates reach members by these names.
    static const Type* t = RecordBuilder<FakeSitemap>("vornlib.Sitemap")
                               .Field("ChangeFreq", &FakeSitemap::ChangeFreq)
                               .Field("Priority", &FakeSitemap::Priority)
                               .Build();
    return t;
  }
};

class FakeAuthor : public Object {
 public:
  // An empty map with its type set, not an absent value, so a lookup or a range works before a
  // test fills it.
  Value Social = Value(Map(types::MapStringString()));
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<FakeAuthor>("vornlib.Author").Field("Social", &FakeAuthor::Social).Build();
    return t;
  }
};

class FakeSite : public Object {
 public:
  std::string Title = "Site";
  std::string LanguageCode, Copyright, DisqusShortname, GoogleAnalytics;
  Value Author = Value(Map(types::MapStringAny()));
  Value Params = Value(Map(types::MapStringAny()));
  Value Social = Value(Map(types::MapStringString()));
  // Maps a text to a pointer to a FakeAuthor record. Creating a site therefore also builds the
  // author type if nothing has asked for it yet.
  Value Authors =
      Value(Map(types::MapOf(types::String(), types::PointerTo(FakeAuthor::RecordType()))));
  Value Taxonomies = Value(Map(types::MapStringAny()));
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<FakeSite>("vornlib.SiteInfo")
                               .Field("Title", &FakeSite::Title)
                               .Field("LanguageCode", &FakeSite::LanguageCode)
                               .Field("Copyright", &FakeSite::Copyright)
                               .Field("DisqusShortname", &FakeSite::DisqusShortname)
                               .Field("GoogleAnalytics", &FakeSite::GoogleAnalytics)
                               .Field("Author", &FakeSite::Author)
                               .Field("Params", &FakeSite::Params)
                               .Field("Social", &FakeSite::Social)
                               .Field("Authors", &FakeSite::Authors)
                               .Field("Taxonomies", &FakeSite::Taxonomies)
                               .Build();
    return t;
  }
};

class FakePager;

// A page or a list node.
class FakeNode : public Object {
 public:
  std::string Title, Description, Permalink, URL, Section;
  // Behind IsPage. It starts as true, so a test for a list node has to set it to false.
  bool page = true;
  Value Summary = Html("");
  Value Content = Html("");
  Value Params = Value(Map(types::MapStringAny()));
  Time Date, PublishDate, Lastmod;
  int WordCount = 0;
  // Lower case because a C++ class cannot have a data member and a method of one name, and
  // templates need the method Sitemap. The members site and paginator are named this way for the
  // same reason.
  Ref<FakeSitemap> sitemap = MakeRef<FakeSitemap>();
  Value Data = Value(Map(types::MapStringAny()));
  // Empty until a test sets it; set it before rendering a template that reads .Site.
  Ref<FakeSite> site;
  // Absent unless a test puts a value here, usually a FakePager record. It is a plain Value, so
  // the node does not depend on the pager class.
  Value paginator;

  bool IsPage() const { return page; }
  // The key is looked up exactly as given, with no change of case, so tests must store their
  // parameters under the spelling the template uses.
  Value GetParam(std::string key) const { return Params.AsMap().Get(key); }
  Value Sitemap() const { return RecordPtr(sitemap); }
  Value Site() const { return RecordPtr(site); }
  Value Paginator() const { return paginator; }

  static const Type* RecordType() {
    // The lower-case members are not registered as fields; templates reach them only through the
    // methods at the end of this chain.
    static const Type* t = RecordBuilder<FakeNode>("vornlib.Node")
                               .Field("Title", &FakeNode::Title)
                               .Field("Description", &FakeNode::Description)
                               .Field("Permalink", &FakeNode::Permalink)
                               .Field("URL", &FakeNode::URL)
                               .Field("Section", &FakeNode::Section)
                               .Field("Summary", &FakeNode::Summary)
                               .Field("Content", &FakeNode::Content)
                               .Field("Params", &FakeNode::Params)
                               .Field("Date", &FakeNode::Date)
                               .Field("PublishDate", &FakeNode::PublishDate)
                               .Field("Lastmod", &FakeNode::Lastmod)
                               .Field("WordCount", &FakeNode::WordCount)
                               .Field("Data", &FakeNode::Data)
                               .Method("IsPage", &FakeNode::IsPage)
                               .Method("GetParam", &FakeNode::GetParam)
                               .Method("Sitemap", &FakeNode::Sitemap)
                               .Method("Site", &FakeNode::Site)
                               .Method("Paginator", &FakeNode::Paginator)
                               .Build();
    return t;
  }
};

// A list type with its own name whose elements are pointers to FakeNode records. WeightedPagesType
// uses it for the result of its Pages method.
inline const Type* PagesType() {
  static const Type* t =
      Type::NewNamed("vornlib.Pages", Kind::kList, {}, types::PointerTo(FakeNode::RecordType()));
  return t;
}

// The elements are the nodes themselves and no weights are stored. The method Pages therefore only
// puts the same elements into a list of PagesType, in the same order.
inline const Type* WeightedPagesType() {
  static const Type* t = Type::NewNamed(
      "vornlib.WeightedPages", Kind::kList,
      {MakeMethod("Pages",
                  [](const Value& v) { return Value(List(PagesType(), v.AsList().elems())); })},
      types::PointerTo(FakeNode::RecordType()));
  return t;
}

// Maps a term to its weighted pages. The element type is passed before the key type.
inline const Type* TaxonomyType() {
  static const Type* t =
      Type::NewNamed("vornlib.Taxonomy", Kind::kMap, {}, WeightedPagesType(), types::String());
  return t;
}

// One page of a paginated list. All pagers of a list point to one shared vector and find each
// other through it, so the pager with Number n must stand at index n - 1.
class FakePager : public Object {
 public:
  int Number = 0;
  // Not owned: the vector must outlive the pagers. It must be set before use, because everything
  // except PageNumber, URL and HasPrev, and Prev on the first page, reads it.
  std::vector<FakePager*>* all = nullptr;

  int TotalPages() const { return static_cast<int>(all->size()); }
  int PageNumber() const { return Number; }
  std::string URL() const { return "/page/" + std::to_string(Number) + "/"; }
  bool HasPrev() const { return Number > 1; }
  // With three pagers, Number 1 has a next but no previous one, 2 has both, and 3 has only a
  // previous one.
  bool HasNext() const { return Number < TotalPages(); }
  // Counts from 1 and does not check the range, so n must lie between 1 and TotalPages. It is not
  // registered for templates.
  Value At(int n) const { return RecordPtr(Ref<FakePager>((*all)[n - 1])); }
  Value First() const { return At(1); }
  // Like First, this needs at least one pager: with an empty vector the index would be -1.
  Value Last() const { return At(TotalPages()); }
  // The HasPrev test keeps At in range: on page 1 the result is absent instead of a read at index
  // -1. Next does the same at the other end.
  Value Prev() const { return HasPrev() ? At(Number - 1) : Value(); }
  Value Next() const { return HasNext() ? At(Number + 1) : Value(); }
  Value Pagers() const {
    // The element type is the pager's own record type, so the list holds pointers to pagers. It is
    // built anew on each call, in page order.
    List l(types::ListOf(types::PointerTo(RecordType())));
    for (int i = 1; i <= TotalPages(); ++i) l.push_back(At(i));
    return Value(l);
  }
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<FakePager>("vornlib.Pager")
                               .Field("Number", &FakePager::Number)
                               .Method("TotalPages", &FakePager::TotalPages)
                               .Method("PageNumber", &FakePager::PageNumber)
                               .Method("URL", &FakePager::URL)
                               .Method("HasPrev", &FakePager::HasPrev)
                               .Method("HasNext", &FakePager::HasNext)
                               .Method("First", &FakePager::First)
                               .Method("Last", &FakePager::Last)
                               .Method("Prev", &FakePager::Prev)
                               .Method("Next", &FakePager::Next)
                               .Method("Pagers", &FakePager::Pagers)
                               .Build();
    return t;
  }
};

// What a shortcode template gets: positional or named parameters.
class FakeShortcode : public Object {
 public:
  Value Params;
  Value Inner = Html("");
  Value Page;
  // Must agree with Params, because Get trusts it: true means Params is a map, false means it is a
  // list.
  bool IsNamedParams = false;

  // Chooses by the kind of the key: a signed integer is a position, anything else is taken as a
  // name. Misuse comes back as an error text that shows in the output, and does not stop the
  // template.
  Value Get(Value key) const {
    if (Params.IsAbsent()) return Value();
    if (IsSignedKind(key.kind())) {
      if (IsNamedParams) return Value::String("error: cannot access named params by position");
      List l = Params.AsList();
      // With two parameters, 0 and 1 give values, while 2 and -1 give the error text. The sign is
      // checked before the cast to an unsigned size.
      if (key.AsInt() < 0 || static_cast<size_t>(key.AsInt()) >= l.size()) {
        return Value::String("error: index out of range for positional param at position " +
                             std::to_string(key.AsInt()));
      }
      return l[static_cast<size_t>(key.AsInt())];
    }
    if (!IsNamedParams)
      return Value::String("error: cannot access positional params by string name");
    Value v = Params.AsMap().Get(key.AsString());
    // A name that was not given yields an empty text and not an absent value, so templates can
    // compare the result with a string directly.
    return v.IsAbsent() ? Value::String("") : v;
  }

  static const Type* RecordType() {
    static const Type* t = RecordBuilder<FakeShortcode>("vornlib.ShortcodeWithPage")
                               .Field("Params", &FakeShortcode::Params)
                               .Field("Inner", &FakeShortcode::Inner)
                               .Field("Page", &FakeShortcode::Page)
                               .Field("IsNamedParams", &FakeShortcode::IsNamedParams)
                               .Method("Get", &FakeShortcode::Get)
                               .Build();
    return t;
  }
};

// IsNamedParams keeps its default of false, matching the list. With no parameters Params is an
// empty list, not absent, so Get 0 gives the range error text.
inline Value Positional(std::initializer_list<const char*> params, std::string inner = "") {
  auto s = MakeRef<FakeShortcode>();
  List l(types::ListOfString());
  for (const char* p : params) l.push_back(Value::String(p));
  s->Params = Value(l);
  s->Inner = Html(std::move(inner));
  return RecordPtr(s);
}

// The flag is set together with the map, since Get would otherwise answer each name with an error
// text. Inner stays empty and Page absent.
inline Value Named(std::initializer_list<std::pair<const char*, const char*>> params) {
  auto s = MakeRef<FakeShortcode>();
  Map m(types::MapStringString());
  for (const auto& [k, v] : params) m.Set(k, Value::String(v));
  s->Params = Value(m);
  s->IsNamedParams = true;
  return RecordPtr(s);
}

}  // namespace vorn::tpl::testing::site
