// The skeletons of a new site and a new theme, and the two small folder and
// file makers that the Jekyll importer uses as well. Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::commands {

// The placeholder base URL of a new site's config.
inline constexpr std::string_view kPlaceholderBaseURL = "http://replace-this-with-your-vorn-site.com/";

// Lays down a new site's folders and its config file in basepath (absolute).
Error doNewSite(const std::string& basepath, bool force);
// Writes basepath/config.<format> with the three keys of a new site.
Error createConfig(const std::string& basepath, std::string_view format);
// Writes the theme descriptor theme.toml in the theme folder.
Error createThemeMD(const std::string& in_path);
// The display name of a theme folder: trimmed, "-" to blank, the first
// letter of every word upper-cased.
std::string themeDisplayName(std::string_view folder_name);

// Joins the parts and makes that folder with its parents (0777) on the
// operating system; a failure ends the run with a FATAL line.
void mkdir(std::initializer_list<std::string_view> parts);
// Joins the parts, makes the parent folder and writes an empty file there
// through SourceFs (emptying an existing one); a failure ends the run.
void touchFile(std::initializer_list<std::string_view> parts);

}  // namespace vorn::commands
