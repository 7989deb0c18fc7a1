#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small real HTTP/1.1 server on 127.0.0.1 (a free port) for the update's
// tests. Each path answers in one of several ways; the query is ignored for
// routing and kept in the request log.
class TLocalHttpServer {
 public:
  enum class TMode {
    hmNormal,    // 200 with the body
    hmSlow,      // 200, the body in small pieces with pauses
    hmDrop,      // 200 announcing the whole length, half the body, then closed
    hmNotFound,  // 404
    hmHang,      // accepts and never answers; the client may go
    hmTrickle,   // 200 announcing the whole length, then one byte every 200 ms
  };

  TLocalHttpServer();
  ~TLocalHttpServer();
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  void Set(const std::string& APath, std::string ABody, TMode AMode = TMode::hmNormal);
  // "http://127.0.0.1:<port>" without a trailing "/".
  std::string BaseUrl() const;
  std::string Url(const std::string& APath) const { return BaseUrl() + APath; }
  // The request targets in arrival order ("/path?query").
  std::vector<std::string> Requests() const;
  // Connections of hmHang paths whose client is still waiting.
  int Waiting() const { return FWaiting; }

 private:
  struct TRoute {
    std::string Body;
    TMode Mode = TMode::hmNormal;
  };
  void Serve();
  void Answer(int ASocket);

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FWaiting{0};
  mutable std::mutex FLock;
  std::map<std::string, TRoute> FRoutes;
  std::vector<std::string> FRequests;
  std::vector<std::thread> FConnections;
  std::thread FThread;
};
