// The parser of the template language: builds the trees of one template
// text, the tree of the text itself and one per {{define}} and {{block}}.
//
// Errors come back as "template: NAME:LINE: MESSAGE" (NAME is the name the
// text is parsed under, LINE the line of the token where the error was
// noticed); no tree is returned then. Pure function, safe from any thread
// as long as has_function is.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/template/node.h"

namespace vorn::tmpl {

// Whether a function name is known (the function table or the built-ins).
using FunctionCheck = std::function<bool(std::string_view name)>;

// Trees by name, in the order they were added.
using TreeList = std::vector<std::shared_ptr<Tree>>;

// Nesting of control structures and parenthesised pipelines beyond this is
// an error ("max expression depth exceeded").
inline constexpr int kMaxParseDepth = 1000;

// Parses text under name. The result holds the trees in the order they were
// completed: definitions as they end, the text's own tree last. Within one
// text a name defined twice with non-empty bodies
// is an error; an empty second body is dropped.
Result<TreeList> Parse(std::string_view name, std::string_view text, std::string_view left_delim,
                       std::string_view right_delim, const FunctionCheck& has_function);

}  // namespace vorn::tmpl
