// The browser side: a small client of protocol 7. It connects to
// "/livereload" on the host and port its own script element was loaded
// from, sends the handshake, reloads the page's style sheets in place when
// a ".css" file changed and the whole page otherwise, and reconnects after
// a lost connection, waiting "mindelay" milliseconds (from the script's
// query) at first and longer after each further failure.
#include "livereload/livereload.h"

namespace vorn::livereload {

namespace {

constexpr std::string_view kScript = R"js((function () {
  'use strict';
  if (window.__vornLiveReload) return;
  window.__vornLiveReload = true;
  var PROTOCOL = 'http://livereload.com/protocols/official-7';
  function ownScript() {
    var s = document.currentScript;
    if (s && /livereload\.js/.test(s.src)) return s;
    var all = document.getElementsByTagName('script');
    for (var i = all.length - 1; i >= 0; i--) {
      if (/(^|\/)livereload\.js(\?|#|$)/.test(all[i].src)) return all[i];
    }
    return null;
  }
  var script = ownScript();
  var src = new URL(script && script.src ? script.src : '/livereload.js', window.location.href);
  var opts = src.searchParams;
  var host = opts.get('host') || src.hostname;
  var port = opts.get('port') || src.port;
  if (host.indexOf(':') >= 0 && host.charAt(0) !== '[') host = '[' + host + ']';
  var address = (src.protocol === 'https:' ? 'wss://' : 'ws://') + host +
      (port ? ':' + port : '') + '/livereload';
  function number(name, fallback) {
    var n = parseInt(opts.get(name), 10);
    return n >= 0 ? n : fallback;
  }
  var mindelay = number('mindelay', 1000);
  var maxdelay = Math.max(number('maxdelay', 60000), mindelay);
  var delay = mindelay;

  function fileName(path) {
    path = String(path).split('?')[0].split('#')[0];
    return path.substring(path.lastIndexOf('/') + 1);
  }
  function bust(href) {
    var u = new URL(href, window.location.href);
    u.searchParams.set('livereload', String(Date.now()));
    return u.href;
  }
  function reloadStyles(path) {
    var links = document.querySelectorAll('link[rel~="stylesheet"][href]');
    var name = fileName(path), matched = [];
    for (var i = 0; i < links.length; i++) {
      if (fileName(links[i].href) === name) matched.push(links[i]);
    }
    if (matched.length === 0) matched = Array.prototype.slice.call(links);
    if (matched.length === 0) return false;
    matched.forEach(function (old) {
      var fresh = old.cloneNode(false);
      fresh.href = bust(old.href);
      fresh.addEventListener('load', function () {
        if (old.parentNode) old.parentNode.removeChild(old);
      });
      fresh.addEventListener('error', function () {
        if (old.parentNode) old.parentNode.removeChild(old);
      });
      old.parentNode.insertBefore(fresh, old.nextSibling);
    });
    return true;
  }
  function reload(msg) {
    var path = msg.path || '';
    if (msg.liveCSS && /\.css$/i.test(path.split('?')[0]) && reloadStyles(path)) return;
    window.location.reload();
  }
  function retry() {
    window.setTimeout(connect, delay);
    delay = Math.min(Math.max(delay * 2, 1), maxdelay);
  }
  function connect() {
    var ws;
    try {
      ws = new WebSocket(address);
    } catch (e) {
      retry();
      return;
    }
    ws.onopen = function () {
      delay = mindelay;
      ws.send(JSON.stringify({command: 'hello', protocols: [PROTOCOL]}));
    };
    ws.onmessage = function (event) {
      var msg;
      try {
        msg = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      if (msg && msg.command === 'reload') reload(msg);
    };
    ws.onclose = retry;
  }
  connect();
})();
)js";

}  // namespace

std::string_view ClientScript() { return kScript; }

}  // namespace vorn::livereload
