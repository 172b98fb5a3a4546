// The indentation template syntax of .zyrn and .vesk layouts, compiled to
// the text of the template language ({{ }} actions), so that the template
// engine parses the result like any other template: escaping, functions,
// {{template}} and {{define}} work unchanged. README.md beside this file
// describes the syntax, with examples.
//
// .zyrn files compile as they are. A .vesk layout may have a base template
// (baseof.vesk, X-baseof.vesk; which file is the base is the caller's
// choice): the base marks slots with "= yield NAME" lines, and the layout
// fills them with "= content NAME" sections; the pair compiles into one
// template text.
//
// The compiled text keeps the source's line numbers: source line N becomes
// line N of the result, so the engine's messages ("template: NAME:12: ...")
// point at the right line. For a .vesk pair the inner file comes first and
// keeps its numbers; base line N is line K+N, K being the inner file's line
// count.
//
// Errors come back as Error values "PATH:LINE: MESSAGE" naming the file
// (as the caller passed it) and the 1-based line. Pure functions: safe from
// any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::indent {

// The bytes that mark a .vesk layout as the inner file of a base template.
inline constexpr std::string_view kVeskInnerMarker = "= content";

// One source file: the path named in errors, and its bytes.
struct SourceFile {
  std::string_view path;
  std::string_view content;
};

// Compiles a .zyrn file.
Result<std::string> CompileZyrn(std::string_view source, std::string_view path);

// Compiles a .vesk layout. base holds the "= yield" slots; inner fills them
// with "= content" sections. An inner with an empty path and empty content
// compiles base alone: its "= content" sections are output where they
// stand, and every "= yield" gives its own nested lines. With an inner, each
// section becomes a template named NAME + ":" + slot, defined in the result
// and called where the base yields that slot; name (normally the name the
// result is registered under) keeps the slots of different layouts apart
// in one name space.
Result<std::string> CompileVesk(const SourceFile& base, const SourceFile& inner,
                                std::string_view name);

}  // namespace vorn::indent
