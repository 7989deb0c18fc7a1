#pragma once
#include <chrono>
#include <memory>
#include <string>

class TFbConnection;

// Waits for one named event of a connected database. The engine answers on
// a thread of its own; Wait returns on the caller's. The engine's first
// answer (the count so far) is the baseline and wakes no one.
class TFbEventWait {
 public:
  enum class TOutcome { eoPosted, eoTimedOut, eoLost, eoStopped };

  TFbEventWait(TFbConnection& AConnection, std::string AName);
  ~TFbEventWait();
  TFbEventWait(const TFbEventWait&) = delete;
  TFbEventWait& operator=(const TFbEventWait&) = delete;

  // Queues the request. Throws TFbError.
  void Start();
  // Until the event is posted (the request is queued again), the time is
  // up, the connection is lost (an empty answer we did not cause) or Stop.
  TOutcome Wait(std::chrono::milliseconds ATimeout);
  // From any thread: the waiting Wait returns eoStopped, and so does every
  // later one.
  void Stop();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
