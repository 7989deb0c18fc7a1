/*
 * Serves preset bodies over HTTP on a loopback port, with modes that imitate bad connections. One
 * thread runs Serve and accepts; each connection gets its own thread, which answers one request
 * and closes. FLock guards the routes and the request log, shared between the test and those
 * threads, and FStop ends the loops that wait.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that would end the test process.
bool SendAll(int ASocket, const char* AData, std::size_t ASize) {
  while (ASize > 0) {
    const ssize_t Sent = send(ASocket, AData, ASize, MSG_NOSIGNAL);
    if (Sent <= 0) return false;
    AData += Sent;
    ASize -= static_cast<std::size_t>(Sent);
  }
  return true;
}

std::string Header(int AStatus, const char* AReason, std::size_t ALength) {
  return "HTTP/1.1 " + std::to_string(AStatus) + " " + AReason + "\r\nContent-Length: " + std::to_string(ALength) +
         "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

}  // namespace

TLocalHttpServer::TLocalHttpServer() {
  FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListen < 0) throw std::runtime_error("socket");
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname below finds out which port it was.
  Address.sin_port = 0;
  if (bind(FListen, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 || listen(FListen, 16) != 0)
    throw std::runtime_error("bind");
  socklen_t Length = sizeof Address;
  getsockname(FListen, reinterpret_cast<sockaddr*>(&Address), &Length);
  FPort = ntohs(Address.sin_port);
  // Started last, when the socket listens and FPort is set.
  FThread = std::thread([this] { Serve(); });
}

TLocalHttpServer::~TLocalHttpServer() {
  FStop = true;
  // The accepting thread is joined first, since it adds to FConnections; after that the list can
  // be walked without a lock.
  FThread.join();
  for (std::thread& Connection : FConnections) Connection.join();
  close(FListen);
}

void TLocalHttpServer::Set(const std::string& APath, std::string ABody, TMode AMode) {
  std::lock_guard Guard(FLock);
  FRoutes[APath] = {std::move(ABody), AMode};
}

std::string TLocalHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }

std::vector<std::string> TLocalHttpServer::Requests() const {
  std::lock_guard Guard(FLock);
  return FRequests;
}

void TLocalHttpServer::Serve() {
  while (!FStop) {
    pollfd Poll{FListen, POLLIN, 0};
    // The 50 ms timeout lets the loop see FStop even when nobody connects.
    if (poll(&Poll, 1, 50) <= 0) continue;
    const int Socket = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (Socket < 0) continue;
    FConnections.emplace_back([this, Socket] {
      Answer(Socket);
      close(Socket);
    });
  }
}

void TLocalHttpServer::Answer(int ASocket) {
  std::string Request;
  char Buffer[4096];
  // The headers may arrive in several reads, so it collects until the blank line that ends them.
  while (Request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t Read = recv(ASocket, Buffer, sizeof Buffer, 0);
    if (Read <= 0) return;
    Request.append(Buffer, static_cast<std::size_t>(Read));
  }
  // "GET /a?x=1 HTTP/1.1" gives Target "/a?x=1" and Path "/a": the query is logged but plays no
  // part in finding the route.
  const std::size_t PathStart = Request.find(' ') + 1;
  const std::string Target = Request.substr(PathStart, Request.find(' ', PathStart) - PathStart);
  const std::string Path = Target.substr(0, Target.find('?'));
  TRoute Route;
  bool Found = false;
  {
    std::lock_guard Guard(FLock);
    FRequests.push_back(Target);
    const auto It = FRoutes.find(Path);
    if (It != FRoutes.end()) {
      // Copied, so that a slow answer does not hold the lock and a later Set does not change it
      // midway.
      Route = It->second;
      Found = true;
    }
  }
  if (!Found || Route.Mode == TMode::hmNotFound) {
    const std::string Text = "not found";
    const std::string Head = Header(404, "Not Found", Text.size());
    SendAll(ASocket, Head.data(), Head.size()) && SendAll(ASocket, Text.data(), Text.size());
    return;
  }
  if (Route.Mode == TMode::hmHang) {
    // Silent until the server stops or the client gives up.
    ++FWaiting;
    while (!FStop) {
      pollfd Poll{ASocket, POLLIN, 0};
      if (poll(&Poll, 1, 20) <= 0) continue;
      if (recv(ASocket, Buffer, sizeof Buffer, 0) <= 0) break;
    }
    --FWaiting;
    return;
  }
  const std::string Head = Header(200, "OK", Route.Body.size());
  if (!SendAll(ASocket, Head.data(), Head.size())) return;
  switch (Route.Mode) {
    // The header has promised the full length, so the client sees the body break off halfway.
    case TMode::hmDrop: SendAll(ASocket, Route.Body.data(), Route.Body.size() / 2); return;
    case TMode::hmSlow: {
      // The added 1 keeps the step above zero: 100 bytes go as seven pieces of 13 and one of 9,
      // about 240 ms in all.
      const std::size_t Piece = Route.Body.size() / 8 + 1;
      for (std::size_t At = 0; At < Route.Body.size() && !FStop; At += Piece) {
        if (!SendAll(ASocket, Route.Body.data() + At, std::min(Piece, Route.Body.size() - At))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      return;
    }
    // One byte every 200 ms, so 10 bytes take about 2 seconds: data keeps coming, but very slowly.
    case TMode::hmTrickle: {
      for (std::size_t At = 0; At < Route.Body.size() && !FStop; ++At) {
        if (!SendAll(ASocket, Route.Body.data() + At, 1)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      return;
    }
    default: SendAll(ASocket, Route.Body.data(), Route.Body.size()); return;
  }
}
