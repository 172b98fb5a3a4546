/*
 * Checks the dynamically typed values that templates work on: type identity, sharing and borrowing
 * of storage, ordering, equality, text forms, and records described to the runtime through
 * RecordBuilder. Page embeds Node and Article embeds a view of itself, so their tests can pit own
 * members against embedded ones. Those tests mostly go through Eval, which looks a name up on the
 * receiver's type, steps through the embedded parts on the way, then calls the method or reads the
 * field. The tests share no objects, just the record types, which are built once on first use.
 */
#include "platform/value/value.h"

#include <gtest/gtest.h>

#include "platform/value/record.h"

namespace vorn {
namespace {

TEST(Types, NamesAndIdentity) {
  struct {
    const Type* type;
    const char* name;
  } cases[] = {
      {types::Int(), "int"},
      {types::Int64(), "int64"},
      {types::Any(), "interface {}"},
      {types::ListOfAny(), "[]interface {}"},
      {types::ListOfString(), "[]string"},
      {types::Bytes(), "[]uint8"},
      {types::MapStringAny(), "map[string]interface {}"},
      {types::MapAnyAny(), "map[interface {}]interface {}"},
      {types::ArrayOf(5, types::Int()), "[5]int"},
      {types::PointerTo(types::Int()), "*int"},
      {types::HTML(), "template.HTML"},
      {types::Time(), "time.Time"},
      {types::Duration(), "time.Duration"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.type->name(), c.name);
  // These compare Type pointers, not names, so building a list type from its element type must
  // return the very object the named accessor returns. HTML shares the string kind yet stays a
  // separate type: it fits into an interface but is not assignable to string.
  EXPECT_EQ(types::ListOf(types::String()), types::ListOfString());
  EXPECT_NE(types::ListOfString(), types::ListOfAny());
  EXPECT_NE(types::HTML(), types::String());
  EXPECT_EQ(types::HTML()->kind(), Kind::kString);
  EXPECT_TRUE(types::HTML()->AssignableTo(types::Any()));
  EXPECT_FALSE(types::HTML()->AssignableTo(types::String()));
  EXPECT_TRUE(types::PointerTo(types::ErrorValue())->AssignableTo(types::Error()));
}

TEST(Value, ScalarsKeepTheirType) {
  Value a = Value::Int(3);
  Value b = Value::Int64(3);
  EXPECT_EQ(a.kind(), Kind::kInt);
  EXPECT_EQ(b.kind(), Kind::kInt64);
  // Equality takes the type into account: the number 3 as int and as int64 are different values.
  EXPECT_FALSE(DeepEqual(a, b));
  EXPECT_TRUE(DeepEqual(a, Value::Int(3)));
  // Absent and nil are separate states. A default Value holds nothing at all, while a nil list
  // still has its type.
  EXPECT_TRUE(Value().IsAbsent());
  EXPECT_FALSE(Value().IsNil());
  EXPECT_TRUE(Value::Nil(types::ListOfString()).IsNil());
  EXPECT_EQ(Value::String("").AsString(), "");
  EXPECT_EQ(Value::OfString(types::HTML(), "<b>").AsString(), "<b>");
  // The expected side is widened from float as well, because 0.1f as a double is about
  // 0.100000001, not the double 0.1.
  EXPECT_EQ(Value::Float32(0.1f).AsFloat(), static_cast<double>(0.1f));
}

TEST(Value, ListsAndMapsAreShared) {
  Map m(types::MapStringAny());
  Value v(m);
  // One entry is written through the Value and the other through the original map. A size of 2 on
  // the original shows that neither side works on a copy.
  v.AsMap().Set("b", Value::Int(2));
  m.Set("a", Value::Int(1));
  EXPECT_EQ(m.size(), 2u);
  std::vector<std::string> keys;
  // Iteration follows key order, not insertion order: "b" went in first but "a" comes out first.
  for (const auto& [k, _] : v.AsMap()) keys.push_back(k.AsString());
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(m.Get("missing").IsAbsent());
  EXPECT_EQ(m.Get("a").AsInt(), 1);
  EXPECT_EQ(m.Find("a")->type(), types::Int());

  List l(types::ListOfString(), {Value::String("x")});
  Value lv(l);
  l.push_back(Value::String("y"));
  // The push came after lv was made, so a length of 2 means the wrapped list and l use the same
  // elements.
  EXPECT_EQ(lv.Len(), 2u);
  EXPECT_EQ(lv.AsList()[1].AsString(), "y");
}

TEST(Value, BorrowedValues) {
  Value s = Value::String("abc");
  // A borrowed value does not hold a count on the text, so s has to stay alive as long as b, or
  // whatever b is moved into, is still used.
  Value b = Value::Borrow(s);
  EXPECT_TRUE(b.IsBorrowed());
  EXPECT_FALSE(s.IsBorrowed());
  EXPECT_EQ(b.AsString(), "abc");
  EXPECT_TRUE(DeepEqual(b, s));
  Value copy = b;  // a copy counts again
  EXPECT_FALSE(copy.IsBorrowed());
  // Moving passes the borrowed state on instead of taking a count, so moved still depends on s.
  // That is why it is cleared before s is released below.
  Value moved = std::move(b);
  EXPECT_TRUE(moved.IsBorrowed());
  moved = Value();  // drops nothing
  s = Value();      // the copy keeps the text
  EXPECT_EQ(copy.AsString(), "abc");

  List l(types::ListOfString(), {Value::String("x"), Value::String("y")});
  Value lv(l);
  Value bl = Value::Borrow(lv);
  EXPECT_EQ(bl.Len(), 2u);
  // Elements come back by pointer, null for a nil list as checked further down, so the test stops
  // here before dereferencing.
  ASSERT_NE(bl.ListElems(), nullptr);
  EXPECT_EQ((*bl.ListElems())[1].AsString(), "y");
  EXPECT_EQ(bl.AsList()[0].AsString(), "x");
  // The temporary being borrowed lives until the end of the full expression, which covers the call
  // made on the borrowed value.
  EXPECT_EQ(Value::Borrow(Value::Nil(types::ListOfString())).ListElems(), nullptr);
  // Scalars have nothing to borrow.
  EXPECT_FALSE(Value::Borrow(Value::Int(3)).IsBorrowed());
  EXPECT_EQ(Value::Borrow(Value::Int(3)).AsInt(), 3);
  EXPECT_FALSE(Value().IsBorrowed());
}

TEST(Value, MapKeyOrder) {
  Map m(types::MapAnyAny());
  m.Set(Value::String("b"), Value::Int(1));
  m.Set(Value::Int(10), Value::Int(2));
  m.Set(Value::Float64(2.5), Value::Int(3));
  m.Set(Value::Bool(true), Value::Int(4));
  m.Set(Value::Bool(false), Value::Int(5));
  m.Set(Value::String("a"), Value::Int(6));
  // The values are insertion numbers, so the result spells out the key order: false, true (5, 4),
  // then 2.5 and 10 (3, 2), then "a" and "b" (6, 1). Ints and floats are ranked together by size.
  std::vector<int64_t> order;
  for (const auto& [_, v] : m) order.push_back(v.AsInt());
  EXPECT_EQ(order, (std::vector<int64_t>{5, 4, 3, 2, 6, 1}));
}

// The embedded part of Page. Apart from Permalink, its members have names that Page declares
// again, sometimes as the other sort of member: Title is a field here and a method there, Summary
// the reverse.
class Node : public Object {
 public:
  std::string Title = "node title";
  std::string Kind = "node";
  std::string Permalink() const { return "/x/"; }
  std::string Describe() const { return "node"; }
  std::string Summary() const { return "node summary"; }
  static const Type* RecordType() {
    // The static is built on the first call and the same pointer is returned afterwards, which
    // lets tests compare record types by address.
    static const Type* t = RecordBuilder<Node>("test.Node")
                               .Method("Summary", &Node::Summary)
                               .Field("Title", &Node::Title)
                               .Field("Kind", &Node::Kind)
                               .Method("Permalink", &Node::Permalink)
                               .Method("Describe", &Node::Describe)
                               .Build();
    return t;
  }
};

class Page : public Node {
 public:
  int WordCount = 7;
  // Left unset, so reading it as a member gives an absent value without an error.
  Value Params;
  std::string Kind = "page";
  std::string Summary = "page summary";
  std::string Describe() const { return "page"; }
  // Methods are found before fields of the same name.
  std::string Title() const { return "method title"; }
  Result<std::string> Ref(std::string ref) const {
    if (ref.empty()) return {"", Error("empty ref")};
    return {"/" + ref, Error()};
  }
  // The span parameter is what makes the deduced signature variadic: callers pass loose arguments,
  // which arrive here as one span. Without arguments the sum is 0.
  long Sum(std::span<const Value> xs) const {
    long s = 0;
    for (const Value& x : xs) s += x.AsInt();
    return s;
  }
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<Page>("test.Page")
                               .Embed<Node>()
                               .Field("WordCount", &Page::WordCount)
                               .Field("Params", &Page::Params)
                               .Field("Kind", &Page::Kind)
                               .Field("Summary", &Page::Summary)
                               .Method("Describe", &Page::Describe)
                               .Method("Title", &Page::Title)
                               .Method("Ref", &Page::Ref)
                               .Method("Sum", &Page::Sum)
                               .Build();
    return t;
  }
};

// Resolves and evaluates a member the way the template engine does.
Result<Value> Eval(const Value& recv, std::string_view name, std::vector<Value> args = {}) {
  // The lookup needs just the type, not the object. The Member found carries the embedded fields
  // to step through as well as the method or field itself.
  Member m = recv.type()->Lookup(name);
  if (!m) return {Value(), Error("no member " + std::string(name))};
  Value self = recv;
  // Each step replaces self with the embedded part, so the member is applied to the part that
  // declares it. For Permalink on a Page, self becomes the Node before the call.
  for (const Field* f : m.via) self = f->get(self);
  if (m.method) return m.method->call(self, args);
  return {m.field->get(self), Error()};
}

TEST(Record, MemberLookupOrder) {
  Ref<Page> p = MakeRef<Page>();
  Value v = RecordPtr(p);
  EXPECT_EQ(v.type()->name(), "*test.Page");
  struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"Describe", "page"},      // own method over embedded method
      {"Title", "method title"}, // own method over embedded field
      {"Kind", "page"},          // own field over embedded field
      {"Permalink", "/x/"},      // promoted method
      {"Summary", "page summary"},  // own field over promoted method
  };
  for (const auto& c : cases) {
    auto [got, err] = Eval(v, c.name);
    EXPECT_FALSE(err) << c.name;
    EXPECT_EQ(got.AsString(), c.want) << c.name;
  }
  // A C++ int field is typed int, whereas the long returned by Sum is typed int64 in the next
  // test.
  EXPECT_EQ(Eval(v, "WordCount").first.kind(), Kind::kInt);
  EXPECT_TRUE(Eval(v, "Params").first.IsAbsent());
  EXPECT_FALSE(v.type()->Lookup("Nope"));
  // The embedded part is also reachable as a field, named by the last piece of its type name:
  // "test.Node" gives "Node".
  EXPECT_EQ(v.type()->Lookup("Node").field->type, Node::RecordType());
}

TEST(Record, MethodSignaturesAndCalls) {
  Ref<Page> p = MakeRef<Page>();
  Value v = RecordPtr(p);
  const Method* ref = v.type()->Lookup("Ref").method;
  ASSERT_NE(ref, nullptr);
  // The receiver is not listed among the parameters, but the error is counted among the results,
  // hence one parameter and two results.
  EXPECT_EQ(ref->sig.params, (std::vector<const Type*>{types::String()}));
  EXPECT_EQ(ref->sig.num_results, 2);
  EXPECT_TRUE(ref->sig.returns_error);
  EXPECT_EQ(Eval(v, "Ref", {Value::String("a")}).first.AsString(), "/a");
  EXPECT_EQ(Eval(v, "Ref", {Value::String("")}).second.message(), "empty ref");

  const Method* sum = v.type()->Lookup("Sum").method;
  EXPECT_TRUE(sum->sig.variadic);
  // The last parameter is recorded as the whole list type, though the call below passes two
  // separate ints: 2 + 3 = 5.
  EXPECT_EQ(sum->sig.params.back(), types::ListOfAny());
  auto [total, err] = Eval(v, "Sum", {Value::Int(2), Value::Int(3)});
  EXPECT_EQ(total.AsInt(), 5);
  EXPECT_EQ(total.type(), types::Int64());
}

// A record with a part embedded as a view of the same object, a member
// answered by a free function, and identity comparison.
class Article : public Object {
 public:
  int words = 3;
  std::string title = "t";
  // A second record type over the same C++ class, exposing the word count through a function that
  // runs on each read.
  static const Type* MetaType() {
    static const Type* t =
        RecordBuilder<Article>("test.Meta")
            .FieldFn("Words", types::Int(), [](const Article& a) { return Value::Int(a.words); })
            .Build();
    return t;
  }
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<Article>("test.Article")
            .ComparedByIdentity()
            .Field("Title", &Article::title)
            .EmbedFn(MetaType(),
                     [](const Article& a) {
                       // The view refers to the same Article rather than a copy. The cast is
                       // needed because the callback receives a const reference while Ref holds a
                       // mutable object.
                       return Value::Record(MetaType(), Ref<Object>(const_cast<Article*>(&a)));
                     })
            .Method("Shout", +[](const Article& a, std::string end) { return a.title + end; })
            .Build();
    return t;
  }
};

TEST(Record, EmbeddedViewsFreeFunctionMethodsAndIdentity) {
  Ref<Article> a = MakeRef<Article>();
  Value v = RecordPtr(a);
  EXPECT_EQ(Eval(v, "Words").first.AsInt(), 3);  // promoted from the view
  a->words = 5;
  EXPECT_EQ(Eval(v, "Words").first.AsInt(), 5);  // the view reads the same object
  EXPECT_EQ(v.type()->Lookup("Meta").field->type, Article::MetaType());
  EXPECT_EQ(Eval(v, "Shout", {Value::String("!")}).first.AsString(), "t!");

  // Two objects with equal contents differ; a second reference to one is equal.
  Ref<Article> b = MakeRef<Article>();
  // Makes the contents of b match those of a, so that the inequality below can come from identity
  // alone. It holds for records held by pointer and by value.
  b->words = 5;
  EXPECT_FALSE(DeepEqual(v, RecordPtr(b)));
  EXPECT_FALSE(DeepEqual(RecordVal(a), RecordVal(b)));
  EXPECT_TRUE(DeepEqual(v, RecordPtr(a)));
}

TEST(Func, DeducedSignature) {
  // The signature "func(string) string" is deduced from the lambda. Its parameter is taken by
  // value, so upper-casing changes a copy and not the caller's argument.
  Value f = MakeFunc("upper", [](std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(c));
    return s;
  });
  const FuncObject* fo = AsFunc(f);
  ASSERT_NE(fo, nullptr);
  EXPECT_EQ(f.type()->name(), "func(string) string");
  Value arg = Value::String("ab");
  EXPECT_EQ(fo->Call(std::span<const Value>(&arg, 1)).first.AsString(), "AB");
}

TEST(Value, TextForms) {
  // The count is in nanoseconds: 1500000 ns is 1.5 ms.
  EXPECT_EQ(Value::Duration(vorn::Duration(1500000)).TextForm().value(), "1.5ms");
  EXPECT_EQ(Value::Error(Error("boom")).TextForm().value(), "boom");
  EXPECT_EQ(Value::Error(Error("boom")).AsError().message(), "boom");
  // The record behind the reference knows its error too.
  EXPECT_EQ(Value::Error(Error("boom")).Elem().AsError().message(), "boom");
  EXPECT_EQ(Value::Error(Error("boom")).Elem().TextForm().value(), "boom");
  // A plain int has no text form, which is reported as an empty optional rather than an empty
  // string.
  EXPECT_FALSE(Value::Int(1).TextForm().has_value());
  Value t = Value::Time(vorn::Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::UTC()));
  EXPECT_EQ(t.TextForm().value(), "2015-03-09 08:05:03 +0000 UTC");
}

TEST(Value, PointersToNonRecords) {
  Value p = Value::PointerTo(Value::String("x"));
  EXPECT_EQ(p.type()->name(), "*string");
  EXPECT_EQ(p.Elem().AsString(), "x");
  // Following a nil pointer yields an absent value instead of failing, and the text form of a nil
  // pointer is "<nil>" even when the type pointed to has a text form of its own.
  EXPECT_TRUE(Value::Nil(types::PointerTo(types::String())).Elem().IsAbsent());
  EXPECT_EQ(Value::Nil(types::PointerTo(types::Duration())).TextForm().value(), "<nil>");
}

}  // namespace
}  // namespace vorn
