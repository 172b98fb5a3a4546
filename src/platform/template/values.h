// Value helpers of the template engine: truth, zero values, looking through
// references, and the complex constants that templates can write (1.5i).
//
// The value model has no complex kind; a complex constant is a value of the
// named type "complex128" that prints as "(0+1.5i)", is true when not zero
// and compares equal (eq) to another complex value with the same parts.
// Nothing else operates on it. Safe from any thread.
#pragma once

#include <string>
#include <utility>

#include "platform/value/value.h"

namespace vorn::tmpl {

// A copy of v for the executor's own use: a borrowed value stays borrowed
// (no reference counted), any other is copied as usual. What the executor
// reads from its data is borrowed: the data outlives the execution, and
// reading it from many threads at once must write nothing into it. Every
// copy made outside the executor (by a function or method it calls) counts.
inline Value Pass(const Value& v) { return v.IsBorrowed() ? Value::Borrow(v) : v; }

const Type* ComplexType();
Value MakeComplex(double re, double im);
bool IsComplex(const Value& v);
std::pair<double, double> ComplexParts(const Value& v);
// "(re+imi)" with the shortest float forms.
std::string ComplexText(double re, double im);

// Truth as if, with, and, or and not see it: absent is false; bools by
// value; numbers when not zero; texts, lists and maps when not empty;
// references and functions when not nil; records always true.
bool IsTrue(const Value& v);

// The zero value of a type: 0, false, "", a nil list, map, reference or
// function; absent for "any" and for records (which have no zero object).
Value ZeroOf(const Type* t);

// Looks through references: the value at the end of the chain, or the nil
// reference met on the way (then *is_nil is set).
Value Indirect(const Value& v, bool* is_nil);

// Whether values of this type have a text form (String or Error method),
// directly or through the referenced type.
bool HasTextForm(const Type* t);

}  // namespace vorn::tmpl
