// Create: new content files made from archetypes.
//
// An archetype is a content file named after a kind of content, looked up
// in the site's archetype folder and then in the theme's. Its front matter
// starts the new file's (with the title and date filled in), its body
// becomes the new file's body. The new file is created exclusively below
// the content folder, never replacing one, and the configured editor is
// then run on it as a program with one argument, never through a shell.
//
// Settings are read at each call (MetaDataFormat, ContentDir, ArchetypeDir,
// theme, NewContentEditor, WorkingDir). Main thread only; errors come back.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::create {

// The archetype used when no file is found or the one found cannot be read.
inline constexpr std::string_view kBuiltinArchetype =
    "+++\n title = \"title\"\n draft = true \n+++\n";

// Creates the content file `name` (a path below the content folder) of the
// given kind.
Error NewContent(std::string_view kind, std::string_view name);

// The path of the archetype file for kind, or "" when there is none.
std::string FindArchetype(std::string_view kind);

}  // namespace vorn::create
