#pragma once
// A small web server on 127.0.0.1 for the web-browser tests: fixed pages by
// path, redirects, an optional delay before a page is sent (to watch
// progress), and a record of every path asked for. Nothing listens beyond
// the loopback address.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::ui::wx::testing {

class LocalWebServer {
 public:
  struct Page {
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    int delay_ms = 0;
    // A redirect: the status line ("301 Moved Permanently") and where to.
    std::string status = {};
    std::string location = {};
  };

  // Listens on a free port; Port() is 0 when that failed.
  LocalWebServer();
  ~LocalWebServer();
  LocalWebServer(const LocalWebServer&) = delete;
  LocalWebServer& operator=(const LocalWebServer&) = delete;

  void Add(const std::string& path, Page page);
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  // Request paths in the order they arrived.
  std::vector<std::string> Requests() const;
  int RequestCount(const std::string& path) const;

 private:
  void AcceptLoop();
  void Serve(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace platform::ui::wx::testing
