/*
 * Answers HTTP requests from a table of pages, one thread for accepting and one more for each
 * connection. The constructor binds and starts the accepting thread, which hands every connection
 * to Serve; that reads the request, records its path, copies the page and sends it. The mutex
 * guards the pages, the recorded paths and the list of workers, since the test's thread and the
 * server's threads share them. Waits are cut into short slices so that the stop flag set by the
 * destructor is noticed soon.
 */
#include "local_web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform::ui::wx::testing {

namespace {

constexpr int kPollMs = 50;
constexpr int kReadTimeoutMs = 5000;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// One send may take a part of the data, so it repeats from where it stopped and gives up on an
// error. MSG_NOSIGNAL turns a connection closed by the browser into an error instead of a SIGPIPE
// that would end the test.
void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LocalWebServer::LocalWebServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The accepting thread is joined first, so no worker can be added after the swap. The workers are
// joined without the lock because Serve takes it itself.
LocalWebServer::~LocalWebServer() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& worker : workers) worker.join();
  if (listener_ >= 0) ::close(listener_);
}

void LocalWebServer::Add(const std::string& path, Page page) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(page);
}

std::string LocalWebServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalWebServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int LocalWebServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& request : requests_) count += request == path;
  return count;
}

void LocalWebServer::AcceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A timeout leads back to the check of the stop flag.
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, connection] { Serve(connection); });
  }
}

void LocalWebServer::Serve(int connection) {
  std::string request;
  char buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes && !stopping_ &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{connection, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /path HTTP/1.1": the path is the second word; a query is kept.
  std::string path;
  std::size_t first = request.find(' ');
  // Without a first space this stays npos, and the path stays empty.
  std::size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
  if (second != std::string::npos) path = request.substr(first + 1, second - first - 1);

  Page page;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the delay and also for unknown paths, so a test can see a request while its
    // page is held back.
    if (!path.empty()) requests_.push_back(path);
    auto it = pages_.find(path);
    if (it != pages_.end()) {
      // Copied so that the delay and the sending run without the lock.
      page = it->second;
      found = true;
    }
  }
  if (found && page.delay_ms > 0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(page.delay_ms);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string status = found ? (page.status.empty() ? "200 OK" : page.status) : "404 Not Found";
  std::string location = found && !page.location.empty() ? "Location: " + page.location + "\r\n" : std::string();
  std::string body = found ? page.body : std::string("<html><body>Not found</body></html>");
  std::string type = found ? page.content_type : std::string("text/html; charset=utf-8");
  SendAll(connection, "HTTP/1.1 " + status + "\r\n" + location + "Content-Type: " + type +
                          "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
  ::shutdown(connection, SHUT_WR);
  ::close(connection);
}

}  // namespace platform::ui::wx::testing
