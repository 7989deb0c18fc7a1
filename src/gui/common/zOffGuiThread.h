#pragma once
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <future>
#include <utility>

// Runs AWork on a thread of its own and serves the GUI's events meanwhile:
// for work that may wait on a server or the secret store. Its result.
template <class F>
auto RunOffGuiThread(F AWork) -> decltype(AWork()) {
  auto Result = std::async(std::launch::async, std::move(AWork));
  if (Result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
      if (Result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) Loop.quit();
    });
    Poll.start(10);
    Loop.exec();
  }
  return Result.get();
}
