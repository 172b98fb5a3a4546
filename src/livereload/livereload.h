// livereload: the hub that tells connected browsers to reload, over the
// LiveReload protocol (version 7) on a WebSocket, and its client script.
//
// The development server routes "/livereload.js" to ServeJS and the
// WebSocket endpoint "/livereload" to Handler. Each browser is one
// connection with a reader (on the server's connection thread) and a
// writer (a thread of its own) and a send queue of 256 messages; a browser
// whose queue is full is dropped rather than holding up the others. Only
// the hub's loop touches the set of connections; everything else reaches
// it by handing over an event.
//
// RefreshPath and ForceRefresh may be called from any task; they return at
// once when the hub is not running. Nothing here logs or ends the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "webserver/webserver.h"

namespace vorn::livereload {

// Starts the hub's loop; called before the change watcher starts. The hub
// is ready when it returns; later calls do nothing.
void Initialize();
// Whether Initialize has run.
bool Running();
// Tells every browser that the file at path changed (a style sheet is
// reloaded in place, anything else reloads the page).
void RefreshPath(std::string_view path);
// Reloads every browser's page.
void ForceRefresh();

// The handler of "/livereload.js": the client script.
void ServeJS(const webserver::Request& r, webserver::Response& w);
// The handler of the WebSocket "/livereload": serves one browser until it
// leaves or is dropped.
void Handler(std::shared_ptr<webserver::WebSocket> ws);

// The protocol's texts.
// The identifier of protocol version 7.
inline constexpr std::string_view kProtocol7 = "http://livereload.com/protocols/official-7";
// What a browser's handshake holds.
inline constexpr std::string_view kHandshake = "\"command\":\"hello\"";
// The reply to a handshake.
std::string HelloReply();
// The reload message for path (backslashes already turned into "/").
std::string ReloadMessage(std::string_view path);
// The client script served at "/livereload.js".
std::string_view ClientScript();

// The size of each browser's send queue.
inline constexpr size_t kSendQueueSize = 256;

}  // namespace vorn::livereload
