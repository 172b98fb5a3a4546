// Registering C++ classes as records that templates can reach by name.
//
// A record class derives from vorn::Object and builds its Type once:
//
//   class Node : public Object {
//    public:
//     std::string Title;
//     std::string Permalink() const;
//     static const Type* RecordType();
//   };
//   class Page : public Node {  // Page embeds Node
//    public:
//     int WordCount = 0;
//     Value Params;  // a field of type any
//     Result<std::string> Ref(std::string ref) const;
//     static const Type* RecordType();
//   };
//
//   const Type* Node::RecordType() {
//     static const Type* t = RecordBuilder<Node>("vornlib.Node")
//                                .Field("Title", &Node::Title)
//                                .Method("Permalink", &Node::Permalink)
//                                .Build();
//     return t;
//   }
//   const Type* Page::RecordType() {
//     static const Type* t = RecordBuilder<Page>("vornlib.Page")
//                                .Embed<Node>()               // promoted members
//                                .Field("WordCount", &Page::WordCount)
//                                .Field("Params", &Page::Params)
//                                .Method("Ref", &Page::Ref)  // (string) (string, error)
//                                .Build();
//     return t;
//   }
//
//   Value v = RecordPtr(page_ref);  // a *vornlib.Page value
//
// Field and method types are deduced from the C++ types: bool, int ("int"),
// int64_t ("int64"), uint64_t, uint8_t, double ("float64"), float,
// std::string, Value ("interface {}"), List, Map, Time, Duration. A method may
// return T, Result<T> (a value and an error) or Error alone; its last
// parameter may be std::span<const Value> (variadic "...interface {}").
// Explicit forms (FieldFn, RawMethod) take any type and callable.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/value/value.h"

namespace vorn {

namespace value_detail {

template <class T>
struct Traits;  // static const Type* type(); static T From(const Value&); static Value To(T)

template <>
struct Traits<bool> {
  static const Type* type() { return types::Bool(); }
  static bool From(const Value& v) { return v.AsBool(); }
  static Value To(bool b) { return Value::Bool(b); }
};
template <>
struct Traits<int> {
  static const Type* type() { return types::Int(); }
  static int From(const Value& v) { return static_cast<int>(v.AsInt()); }
  static Value To(int i) { return Value::Int(i); }
};
template <>
struct Traits<long> {
  static const Type* type() { return types::Int64(); }
  static long From(const Value& v) { return v.AsInt(); }
  static Value To(long i) { return Value::Int64(i); }
};
template <>
struct Traits<unsigned long> {
  static const Type* type() { return types::Uint64(); }
  static unsigned long From(const Value& v) { return v.AsUint(); }
  static Value To(unsigned long u) { return Value::Uint64(u); }
};
template <>
struct Traits<unsigned char> {
  static const Type* type() { return types::Uint8(); }
  static unsigned char From(const Value& v) { return static_cast<unsigned char>(v.AsUint()); }
  static Value To(unsigned char u) { return Value::Uint8(u); }
};
template <>
struct Traits<double> {
  static const Type* type() { return types::Float64(); }
  static double From(const Value& v) { return v.AsFloat(); }
  static Value To(double f) { return Value::Float64(f); }
};
template <>
struct Traits<float> {
  static const Type* type() { return types::Float32(); }
  static float From(const Value& v) { return static_cast<float>(v.AsFloat()); }
  static Value To(float f) { return Value::Float32(f); }
};
template <>
struct Traits<std::string> {
  static const Type* type() { return types::String(); }
  static std::string From(const Value& v) { return v.AsString(); }
  static Value To(std::string s) { return Value::String(std::move(s)); }
};
template <>
struct Traits<Value> {
  static const Type* type() { return types::Any(); }
  static Value From(const Value& v) { return v; }
  static Value To(Value v) { return v; }
};
template <>
struct Traits<List> {
  static const Type* type() { return types::Any(); }  // the list carries its own type
  static List From(const Value& v) { return v.AsList(); }
  static Value To(const List& l) { return Value(l); }
};
template <>
struct Traits<Map> {
  static const Type* type() { return types::Any(); }
  static Map From(const Value& v) { return v.AsMap(); }
  static Value To(const Map& m) { return Value(m); }
};
// The time.Time type object before its methods are registered (the methods
// themselves name the type in their signatures).
const Type* TimeTypeIdentity();

template <>
struct Traits<vorn::Time> {
  static const Type* type() { return TimeTypeIdentity(); }
  static vorn::Time From(const Value& v) { return v.AsTime(); }
  static Value To(const vorn::Time& t) { return Value::Time(t); }
};
template <>
struct Traits<vorn::Duration> {
  static const Type* type() { return types::Duration(); }
  static vorn::Duration From(const Value& v) { return v.AsDuration(); }
  static Value To(vorn::Duration d) { return Value::Duration(d); }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class R>
struct ResultTraits {
  static void Fill(Signature& sig) {
    sig.num_results = 1;
    sig.result = Traits<Bare<R>>::type();
  }
  static Result<Value> Wrap(R&& r) { return {Traits<Bare<R>>::To(std::forward<R>(r)), vorn::Error()}; }
};
template <class T>
struct ResultTraits<std::pair<T, vorn::Error>> {
  static void Fill(Signature& sig) {
    sig.num_results = 2;
    sig.result = Traits<Bare<T>>::type();
    sig.returns_error = true;
  }
  static Result<Value> Wrap(std::pair<T, vorn::Error>&& r) {
    return {Traits<Bare<T>>::To(std::move(r.first)), std::move(r.second)};
  }
};

template <class A>
constexpr bool kIsVariadic = std::is_same_v<Bare<A>, std::span<const Value>>;

template <class... A>
void FillParams(Signature& sig) {
  (
      [&] {
        if constexpr (kIsVariadic<A>) {
          sig.variadic = true;
          sig.params.push_back(types::ListOfAny());
        } else {
          sig.params.push_back(Traits<Bare<A>>::type());
        }
      }(),
      ...);
}

// Converts args[I] to the C++ parameter type; a variadic span takes the rest.
template <class A>
decltype(auto) Arg(std::span<const Value> args, size_t i) {
  if constexpr (kIsVariadic<A>) {
    return args.subspan(i);
  } else {
    return Traits<Bare<A>>::From(args[i]);
  }
}

template <class R, class F, class... A, size_t... I>
Result<Value> Invoke(F& f, std::span<const Value> args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    f(Arg<A>(args, I)...);
    return {Value(), vorn::Error()};
  } else if constexpr (std::is_same_v<Bare<R>, vorn::Error>) {
    return {Value(), f(Arg<A>(args, I)...)};
  } else {
    return ResultTraits<Bare<R>>::Wrap(f(Arg<A>(args, I)...));
  }
}

template <class R, class... A>
Signature MakeSignature() {
  Signature sig;
  FillParams<A...>(sig);
  if constexpr (std::is_void_v<R>) {
    sig.num_results = 0;
  } else if constexpr (std::is_same_v<Bare<R>, vorn::Error>) {
    sig.num_results = 1;
    sig.result = types::Error();
  } else {
    ResultTraits<Bare<R>>::Fill(sig);
  }
  return sig;
}

template <class R, class... A>
struct FnTraits {
  template <class F>
  static Signature Sig() {
    return MakeSignature<R, A...>();
  }
  template <class F>
  static NativeFn Wrap(F f) {
    return [f = std::move(f)](std::span<const Value> args) mutable {
      return Invoke<R, F, A...>(f, args, std::index_sequence_for<A...>{});
    };
  }
};

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> : FnTraits<R, A...> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> : FnTraits<R, A...> {};
template <class R, class... A>
struct CallableTraits<R (*)(A...)> : FnTraits<R, A...> {};

}  // namespace value_detail

namespace value_detail {

template <class F>
struct MethodTraits : MethodTraits<decltype(&F::operator())> {};
template <class C, class R, class S, class... A>
struct MethodTraits<R (C::*)(S, A...) const> {
  template <class F>
  static vorn::Method Make(std::string name, F f) {
    Signature sig = MakeSignature<R, A...>();
    MethodFn fn = [f](const Value& self, std::span<const Value> args) -> Result<Value> {
      auto bound = [&](A... a) -> R { return f(Traits<Bare<S>>::From(self), std::forward<A>(a)...); };
      return Invoke<R, decltype(bound), A...>(bound, args, std::index_sequence_for<A...>{});
    };
    return vorn::Method{std::move(name), std::move(sig), std::move(fn)};
  }
};

}  // namespace value_detail

// A method from a callable whose first parameter is the receiver (converted
// from the receiver value like any parameter), for named non-record types:
//   MakeMethod("String", [](Duration d) { return d.String(); })
template <class F>
vorn::Method MakeMethod(std::string name, F f) {
  return value_detail::MethodTraits<std::decay_t<F>>::Make(std::move(name), std::move(f));
}

// A function value from a C++ callable (lambda or function pointer), with the
// signature deduced from its parameter and result types.
template <class F>
Value MakeFunc(std::string name, F f) {
  using Tr = value_detail::CallableTraits<std::decay_t<F>>;
  Signature sig = Tr::template Sig<F>();
  return MakeFuncValue(std::move(name), std::move(sig), Tr::template Wrap<std::decay_t<F>>(std::move(f)));
}

template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::string name) : name_(std::move(name)) {}

  // A data member with a deduced type.
  template <class M>
  RecordBuilder& Field(std::string name, M T::*member) {
    using Tr = value_detail::Traits<M>;
    return FieldFn(std::move(name), Tr::type(),
                   [member](const T& self) { return Tr::To(self.*member); });
  }

  // A field computed by getter(const T&) -> Value, of the given type.
  template <class G>
  RecordBuilder& FieldFn(std::string name, const Type* type, G getter) {
    vorn::Field f;
    f.name = std::move(name);
    f.type = type;
    f.get = [getter](const Value& self) { return getter(*self.As<T>()); };
    fields_.push_back(std::move(f));
    return *this;
  }

  // A field stored as a Value member that is set before templates read it
  // and not changed while they run: the template executor reads it in place
  // (borrowed), without counting a reference on what it holds.
  RecordBuilder& FieldRef(std::string name, const Type* type, Value T::*member) {
    FieldFn(std::move(name), type, [member](const T& self) { return self.*member; });
    fields_.back().ref = [member](const Value& self) -> const Value* {
      return &(self.As<T>()->*member);
    };
    return *this;
  }

  // Embeds the record E, a base class of T: E's members are promoted.
  template <class E>
  RecordBuilder& Embed() {
    static_assert(std::is_base_of_v<E, T>);
    vorn::Field f;
    const Type* et = E::RecordType();
    f.name = ShortName(et->name());
    f.type = et;
    f.embedded = true;
    f.get = [et](const Value& self) { return Value::Record(et, Ref<Object>(self.object())); };
    fields_.push_back(std::move(f));
    return *this;
  }

  template <class R, class... A>
  RecordBuilder& Method(std::string name, R (T::*fn)(A...) const) {
    return AddMethod<R, A...>(std::move(name), [fn](const T& self, A... a) -> R {
      return (self.*fn)(std::forward<A>(a)...);
    });
  }
  // A method that changes the object (a scratchpad's Set, for example).
  template <class R, class... A>
  RecordBuilder& Method(std::string name, R (T::*fn)(A...)) {
    return AddMethod<R, A...>(std::move(name), [fn](const T& self, A... a) -> R {
      return (const_cast<T&>(self).*fn)(std::forward<A>(a)...);
    });
  }

  // A method from a function whose first parameter is the receiver, for
  // members that are no C++ member functions (a getter with another
  // result type, a view over part of the object).
  template <class R, class... A>
  RecordBuilder& Method(std::string name, R (*fn)(const T&, A...)) {
    return AddMethod<R, A...>(std::move(name), [fn](const T& self, A... a) -> R {
      return fn(self, std::forward<A>(a)...);
    });
  }

  // Embeds a record that is not a base class of T: getter(const T&) gives
  // its value (a record, or a reference to one, of `type`), whose members
  // are promoted. A "view" type built over T itself (RecordBuilder<T> with
  // another name) embeds a part of the object without a second one.
  template <class G>
  RecordBuilder& EmbedFn(const Type* type, G getter) {
    vorn::Field f;
    const Type* et = type->kind() == Kind::kPointer ? type->elem() : type;
    f.name = ShortName(et->name());
    f.type = type;
    f.embedded = true;
    f.get = [getter](const Value& self) { return getter(*self.As<T>()); };
    fields_.push_back(std::move(f));
    return *this;
  }

  RecordBuilder& RawMethod(std::string name, Signature sig, MethodFn fn) {
    methods_.push_back(vorn::Method{std::move(name), std::move(sig), std::move(fn)});
    return *this;
  }

  // Values of the record compare by the identity of their object.
  RecordBuilder& ComparedByIdentity() {
    identity_ = true;
    return *this;
  }

  const Type* Build() {
    Type* t = new Type(Kind::kRecord, name_, true);  // lives for the program
    t->SetMembers(std::move(fields_), std::move(methods_));
    if (identity_) t->SetComparedByIdentity();
    return t;
  }

 private:
  static std::string ShortName(const std::string& n) {
    size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(dot + 1);
  }

  template <class R, class... A, class F>
  RecordBuilder& AddMethod(std::string name, F call) {
    Signature sig = value_detail::MakeSignature<R, A...>();
    MethodFn fn = [call](const Value& self, std::span<const Value> args) -> Result<Value> {
      const T& obj = *self.As<T>();
      auto bound = [&](A... a) -> R { return call(obj, std::forward<A>(a)...); };
      return value_detail::Invoke<R, decltype(bound), A...>(bound, args,
                                                            std::index_sequence_for<A...>{});
    };
    methods_.push_back(vorn::Method{std::move(name), std::move(sig), std::move(fn)});
    return *this;
  }

  std::string name_;
  std::vector<vorn::Field> fields_;
  std::vector<vorn::Method> methods_;
  bool identity_ = false;
};

// A reference value (*T) to a record object.
template <class T>
Value RecordPtr(const Ref<T>& obj) {
  // Looked up once per record type: the type table is shared by all threads.
  static const Type* const pointer_type = types::PointerTo(T::RecordType());
  return Value::Record(pointer_type, Ref<Object>(obj.get()));
}
// A record value (T) sharing the object.
template <class T>
Value RecordVal(const Ref<T>& obj) {
  return Value::Record(T::RecordType(), Ref<Object>(obj.get()));
}

}  // namespace vorn
