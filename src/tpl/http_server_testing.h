// A small HTTP server on the loopback address for the tests of the remote
// data functions: each path answers with a fixed status and body, and the
// server counts the requests per path. One connection at a time, closed
// after each answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vorn::tpl::testing {

// Answers requests from a table of paths, on a background thread that accepts, reads, replies and
// closes one connection before it takes the next. The socket is already listening when the
// constructor returns, so a test can use URL at once. Set and Hits are called from the test and
// share the two maps with the serving thread under mu_. A path without an entry gets a 404 and is
// still counted.
class LoopbackServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
  };

  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads the chosen number back for URL.
    addr.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    // The flag goes up before shutdown wakes the blocked accept, so Serve finds it set and
    // returns. The join must finish before the members Serve uses are destroyed.
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }

  // "http://127.0.0.1:PORT" followed by path.
  std::string URL(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Set(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mu_);
    answers_[path] = Answer{status, std::move(body)};
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mu_);
    return hits_[path];
  }

 private:
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) {
        if (stop_) return;
        continue;
      }
      Handle(c);
      close(c);
    }
  }

  void Handle(int c) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) return;
      req.append(buf, static_cast<size_t>(n));
    }
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, so the path is the 2 characters from 4, "/a". A
    // query string stays part of the path.
    size_t sp1 = req.find(' ');
    size_t sp2 = req.find(' ', sp1 + 1);
    std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
    Answer a{404, "not found"};
    {
      std::lock_guard lock(mu_);
      ++hits_[path];
      auto it = answers_.find(path);
      // Copied out so that the lock is not held while the answer is written.
      if (it != answers_.end()) a = it->second;
    }
    std::string resp = "HTTP/1.1 " + std::to_string(a.status) +
                       " X\r\nContent-Length: " + std::to_string(a.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + a.body;
    size_t off = 0;
    while (off < resp.size()) {
      ssize_t n = write(c, resp.data() + off, resp.size() - off);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
};

}  // namespace vorn::tpl::testing
