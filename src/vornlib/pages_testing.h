// Small page lists for the tests of the page-list orders and groupings.
#pragma once

#include <string>
#include <vector>

#include "platform/template/template.h"
#include "vornlib/pages.h"

namespace vorn::vornlib::testing {

inline Time At(int year, int month, int day, int sec = 0, int nsec = 0,
               const Location* loc = nullptr) {
  return Time::Date(year, month, day, 12, 0, sec, nsec, loc);
}

inline vorn::Ref<Page> NewTestPage(std::string path, std::string title, int64_t weight = 0,
                                   Time date = Time()) {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = std::move(title);
  p->Weight = weight;
  p->Date = date;
  return p;
}

// The titles of a list, space-separated.
inline std::string Titles(const Pages& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) out += ' ';
    out += pages[i]->Title;
  }
  return out;
}

// Runs a template text over data: the output, or "ERROR: " and the message.
inline std::string Run(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  if (Error err = t.Execute(out, data); err) return "ERROR: " + err.message();
  return out;
}

}  // namespace vorn::vornlib::testing
