#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class QObject;

// One piece of work on a thread of its own, for work that may wait on the
// network: the window stays alive without pumping messages from inside it.
// The work hands results to the receiver's thread through queued calls
// (Post). Keep it a member of the receiver, so that the receiver outlives
// the thread.
class TBackgroundWork {
 public:
  explicit TBackgroundWork(QObject* AReceiver) : FReceiver(AReceiver) {}
  ~TBackgroundWork() { Stop(); }
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  // Runs AWork on the thread; an earlier, finished work is joined first.
  void Start(std::function<void()> AWork);
  // From the work: AStep runs later on the receiver's thread, unless Stop()
  // has been called since.
  void Post(std::function<void()> AStep);
  // Asks the work to end; it reads StopRequested() and may still post.
  void RequestStop() { FStopRequested = true; }
  bool StopRequested() const { return FStopRequested; }
  // The same, for waits below the work that poll it.
  const std::atomic<bool>& StopFlag() const { return FStopRequested; }
  // Waits for the work to return.
  void Join();
  // Asks the work to end, waits for it and drops whatever it posted that
  // has not run yet.
  void Stop();

 private:
  QObject* FReceiver;
  std::thread FThread;
  std::atomic<bool> FStopRequested{false};
  // Raised by Stop(): steps posted before it are dropped.
  std::atomic<std::uint64_t> FGeneration{0};
};
