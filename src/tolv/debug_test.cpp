/*
 * Captures what the conversions log at DEBUG by pointing notewarden at an in-memory buffer,
 * running a table of calls and comparing the text. The out handle and the threshold are logger
 * state shared beyond this test, so both are set before the first call and changed again at the
 * end. Conversion results are ignored, which lets failing calls such as ToTimeE on an absent value
 * serve as cases.
 */
#include <gtest/gtest.h>

#include "notewarden/notewarden.h"
#include "tolv/tolv.h"
#include "tolv/tolv_test_util.h"

namespace vorn::tolv {
namespace {

using namespace vorn::tolv::testing;

// Every error form writes "LABEL TYPE" at DEBUG; the type is the one after
// reference following, for the conversions that follow references.
TEST(DebugLine, EveryErrorForm) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  notewarden::SetStdoutThreshold(notewarden::Level::kDebug);
  Value ptr_int = Value::PointerTo(I(1));
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {"bool", [&] { ToBoolE(ptr_int); }, "ToBoolE called on type: int"},
      {"time", [] { ToTimeE(Value()); }, "ToTimeE called on type: <nil>"},
      {"duration", [] { ToDurationE(S("1s")); }, "ToDurationE called on type: string"},
      {"float", [] { ToFloat64E(F(1)); }, "ToFloat64E called on type: float64"},
      {"int", [&] { ToIntE(ptr_int); }, "ToIntE called on type: int"},
      {"string", [] { ToStringE(Value::OfString(types::HTML(), "x")); },
       "ToStringE called on type: template.HTML"},
      {"map string string", [] { ToStringMapStringE(I(1)); },
       "ToStringMapStringE called on type: int"},
      {"map string slice", [] { ToStringMapStringSliceE(I(1)); },
       "ToStringMapStringSliceE called on type: int"},
      {"map", [&] { ToStringMapE(ptr_int); }, "ToStringMapE called on type: *int"},
      {"slice", [] { ToSliceE(Value()); }, "ToSliceE called on type: <nil>"},
      {"string slice", [] { ToStringSliceE(Value(List(types::ListOfString()))); },
       "ToStringSliceE called on type: []string"},
      {"int slice", [] { ToIntSliceE(Value(List(types::ListOfInt()))); },
       "ToIntSliceE called on type: []int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed offsets below count from the start of the buffer, so text left by the previous
    // case would break them.
    out->clear();
    c.call();
    std::string text = out->str();
    // 7 characters of "DEBUG: " plus 11 of date and blank make 18, and the newline makes 19;
    // substr(18) throws on a text shorter than 18.
    ASSERT_GE(text.size(), 19u);
    EXPECT_EQ(text.substr(0, 7), "DEBUG: ");
    EXPECT_EQ(text.substr(18), c.line + "\n");  // after "DEBUG: 2006/01/02 "
  }
  // A conversion that calls another writes both lines.
  out->clear();
  ToStringSliceE(I(5));
  EXPECT_NE(out->str().find("ToStringSliceE called on type: int\n"), std::string::npos);
  EXPECT_NE(out->str().find("ToStringE called on type: int\n"), std::string::npos);

  // With the threshold above DEBUG, Called skips LogCall, so the same kind of call must leave the
  // buffer empty.
  notewarden::SetStdoutThreshold(notewarden::Level::kError);
  out->clear();
  ToIntE(I(1));
  EXPECT_EQ(out->str(), "");
  notewarden::SetOutHandle(nullptr);
}

}  // namespace
}  // namespace vorn::tolv
