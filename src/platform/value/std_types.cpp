// The named types of the value model that come with the platform: points in
// time, durations, months, weekdays and error values.
#include "platform/value/record.h"

namespace vorn {

struct ErrorObj;

namespace types {

const Type* Duration() {
  static const Type* t = Type::NewNamed(
      "time.Duration", Kind::kInt64,
      {MakeMethod("String", [](vorn::Duration d) { return d.String(); }),
       MakeMethod("Seconds", [](vorn::Duration d) { return d.Seconds(); }),
       MakeMethod("Minutes", [](vorn::Duration d) { return d.Minutes(); }),
       MakeMethod("Hours", [](vorn::Duration d) { return d.Hours(); }),
       MakeMethod("Nanoseconds", [](vorn::Duration d) { return static_cast<long>(d.count()); })});
  return t;
}

const Type* Month() {
  static const Type* t = Type::NewNamed(
      "time.Month", Kind::kInt, {MakeMethod("String", [](int m) -> std::string {
        if (m < 1 || m > 12) return "%!Month(" + std::to_string(m) + ")";
        return MonthName(static_cast<vorn::Month>(m));
      })});
  return t;
}

const Type* Weekday() {
  static const Type* t = Type::NewNamed(
      "time.Weekday", Kind::kInt, {MakeMethod("String", [](int d) -> std::string {
        if (d < 0 || d > 6) return "%!Weekday(" + std::to_string(d) + ")";
        return WeekdayName(static_cast<vorn::Weekday>(d));
      })});
  return t;
}

// Made before its methods, which name the type in their signatures.
Type* TimeShell() {
  static Type* t = new Type(Kind::kRecord, "time.Time", true);
  return t;
}

namespace {

const Type* MakeTimeType() {
  using T = const vorn::Time&;
  std::vector<vorn::Method> m;
  m.push_back(MakeMethod("String", [](T t) { return t.String(); }));
  m.push_back(MakeMethod("Format", [](T t, std::string layout) { return t.Format(layout); }));
  m.push_back(MakeMethod("Year", [](T t) { return t.year(); }));
  m.push_back(MakeMethod("Month", [](T t) {
    return Value::OfInt(types::Month(), static_cast<int>(t.month()));
  }));
  m.push_back(MakeMethod("Day", [](T t) { return t.day(); }));
  m.push_back(MakeMethod("Hour", [](T t) { return t.hour(); }));
  m.push_back(MakeMethod("Minute", [](T t) { return t.minute(); }));
  m.push_back(MakeMethod("Second", [](T t) { return t.second(); }));
  m.push_back(MakeMethod("Nanosecond", [](T t) { return t.nanosecond(); }));
  m.push_back(MakeMethod("YearDay", [](T t) { return t.year_day(); }));
  m.push_back(MakeMethod("Weekday", [](T t) {
    return Value::OfInt(types::Weekday(), static_cast<int>(t.weekday()));
  }));
  m.push_back(MakeMethod("Unix", [](T t) { return static_cast<long>(t.Unix()); }));
  m.push_back(MakeMethod("UnixNano", [](T t) { return static_cast<long>(t.UnixNano()); }));
  m.push_back(MakeMethod("IsZero", [](T t) { return t.IsZero(); }));
  m.push_back(MakeMethod("UTC", [](T t) { return t.UTC(); }));
  m.push_back(MakeMethod("Local", [](T t) { return t.Local(); }));
  m.push_back(MakeMethod("Add", [](T t, vorn::Duration d) { return t.Add(d); }));
  m.push_back(MakeMethod("Sub", [](T t, vorn::Time u) { return t.Sub(u); }));
  m.push_back(MakeMethod("Before", [](T t, vorn::Time u) { return t.Before(u); }));
  m.push_back(MakeMethod("After", [](T t, vorn::Time u) { return t.After(u); }));
  m.push_back(MakeMethod("Equal", [](T t, vorn::Time u) { return t.Equal(u); }));
  m.push_back(MakeMethod("AddDate", [](T t, int y, int mo, int d) {
    return vorn::Time::Date(t.year() + y, static_cast<int>(t.month()) + mo, t.day() + d, t.hour(),
                            t.minute(), t.second(), t.nanosecond(), t.location());
  }));
  Type* t = TimeShell();
  t->SetMembers({}, std::move(m));
  return t;
}

}  // namespace

const Type* Time() {
  static const Type* t = MakeTimeType();
  return t;
}

const Type* ErrorValue() {
  static const Type* t = [] {
    Type* et = new Type(Kind::kRecord, "errors.errorString", true);
    std::vector<vorn::Method> m;
    m.push_back(MakeMethod("Error", [](const Value& self) { return self.AsError().message(); }));
    et->SetMembers({}, std::move(m));
    return et;
  }();
  return t;
}

}  // namespace types

const Type* value_detail::TimeTypeIdentity() { return types::TimeShell(); }

}  // namespace vorn
