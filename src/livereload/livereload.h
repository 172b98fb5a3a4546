// livereload: the hub that tells connected browsers to reload, over the
// LiveReload protocol (version 7) on a WebSocket, and its client script.
//
// RefreshPath and ForceRefresh may be called from any task; they return at
// once when the hub is not running.
#pragma once

#include <string_view>

namespace vorn::livereload {

// Starts the hub's loop; called before the change watcher starts.
void Initialize();
// Tells every browser that the file at path changed (a style sheet is
// reloaded in place, anything else reloads the page).
void RefreshPath(std::string_view path);
// Reloads every browser's page.
void ForceRefresh();

}  // namespace vorn::livereload
