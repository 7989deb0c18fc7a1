#pragma once
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <utility>

namespace OffGuiThread {
// Counts the program's exits: a wait that sees it change gives up.
inline int& ExitCount() {
  static int Count = 0;
  return Count;
}
}  // namespace OffGuiThread

// The program's exit gives up every RunOffGuiThread waiting now on the GUI
// thread: a server that does not answer must not hold the exit up.
inline void GiveUpOffGuiWaits() { ++OffGuiThread::ExitCount(); }

// Runs AWork on a thread of its own and serves the GUI's events meanwhile:
// for work that may wait on a server or the secret store. Its result, or
// nothing when the program's exit gave the wait up; the work then ends on
// its own, unobserved, so it must own everything it touches (no `this`).
// Local work that must not outlive the call (a database write: the exit
// frees the engine) passes AStopOnExit, which it reads between steps: the
// exit sets it and waits for the work to end instead of leaving it.
template <class F>
auto RunOffGuiThread(F AWork, std::atomic<bool>* AStopOnExit = nullptr) -> std::optional<decltype(AWork())> {
  using TResult = decltype(AWork());
  std::packaged_task<TResult()> Task(std::move(AWork));
  std::future<TResult> Result = Task.get_future();
  std::thread Worker(std::move(Task));
  const int Exits = OffGuiThread::ExitCount();
  const auto Ready = [&] { return Result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; };
  if (!Ready()) {
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
      if (Ready() || OffGuiThread::ExitCount() != Exits) Loop.quit();
    });
    Poll.start(10);
    Loop.exec();
  }
  if (!Ready()) {
    if (AStopOnExit == nullptr) {
      Worker.detach();
      return std::nullopt;
    }
    AStopOnExit->store(true);
    Worker.join();
    return std::nullopt;
  }
  // Its thread has as good as ended: nothing of it outlives the call.
  Worker.join();
  return Result.get();
}
