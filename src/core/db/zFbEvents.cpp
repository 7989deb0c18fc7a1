#include "core/db/zFbEvents.h"

#include <ibase.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/db/zFbClient.h"

using namespace Firebird;

namespace {

// The engine calls back on its own thread; the callback only records and
// wakes. Releasing a fired request calls back again (with no data) on the
// releasing thread, so no lock is held while a request is released.
class TCallback : public IEventCallbackImpl<TCallback, CheckStatusWrapper> {
 public:
  void addRef() override {}
  int release() override { return 1; }
  void eventCallbackFunction(unsigned ALength, const ISC_UCHAR* AEvents) override {
    std::lock_guard<std::mutex> Lock(Mutex);
    if (Ignore) return;
    if (ALength == 0 || AEvents == nullptr) {
      Lost = true;
    } else {
      Result.assign(AEvents, AEvents + ALength);
      Fired = true;
    }
    Changed.notify_all();
  }

  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<ISC_UCHAR> Result;
  bool Fired = false;
  bool Lost = false;
  bool Stopped = false;
  bool Ignore = false;
};

}  // namespace

struct TFbEventWait::TImpl {
  TFbConnection& Connection;
  std::string Name;
  TCallback Callback;
  ISC_UCHAR* EventBuffer = nullptr;
  ISC_UCHAR* ResultBuffer = nullptr;
  unsigned Length = 0;
  IEvents* Events = nullptr;
  bool Baseline = true;

  TImpl(TFbConnection& AConnection, std::string AName) : Connection(AConnection), Name(std::move(AName)) {}

  void Queue() {
    IAttachment* Att = Connection.Impl().Attachment;
    if (Att == nullptr) throw TFbError("not connected to a database");
    ThrowStatusWrapper S(FbMaster()->getStatus());
    try {
      Events = Att->queEvents(&S, &Callback, Length, EventBuffer);
    } catch (const FbException&) {
      S.dispose();
      throw TFbError("cannot wait for the event " + Name);
    }
    S.dispose();
  }

  void SetIgnore(bool AIgnore) {
    std::lock_guard<std::mutex> Lock(Callback.Mutex);
    Callback.Ignore = AIgnore;
  }

  // A fired request is done with; its release answers once more, empty,
  // on this thread: that answer is ours, not a lost connection. No lock is
  // held meanwhile.
  void ReleaseFired() {
    IEvents* Fired = std::exchange(Events, nullptr);
    if (Fired == nullptr) return;
    SetIgnore(true);
    Fired->release();
    SetIgnore(false);
  }

  // A pending request is cancelled the same way.
  void Cancel() {
    if (Events == nullptr) return;
    SetIgnore(true);
    CheckStatusWrapper S(FbMaster()->getStatus());
    Events->cancel(&S);
    if (S.getState() & IStatus::STATE_ERRORS) Events->release();
    S.dispose();
    Events = nullptr;
    std::lock_guard<std::mutex> Lock(Callback.Mutex);
    Callback.Ignore = false;
    Callback.Fired = false;
  }
};

TFbEventWait::TFbEventWait(TFbConnection& AConnection, std::string AName)
    : FImpl(std::make_unique<TImpl>(AConnection, std::move(AName))) {
  FImpl->Length =
      static_cast<unsigned>(isc_event_block(&FImpl->EventBuffer, &FImpl->ResultBuffer, 1, FImpl->Name.c_str()));
}

TFbEventWait::~TFbEventWait() {
  FImpl->Cancel();
  isc_free(reinterpret_cast<ISC_SCHAR*>(FImpl->EventBuffer));
  isc_free(reinterpret_cast<ISC_SCHAR*>(FImpl->ResultBuffer));
}

void TFbEventWait::Start() {
  FImpl->Cancel();
  FImpl->Baseline = true;
  FImpl->Queue();
}

TFbEventWait::TOutcome TFbEventWait::Wait(std::chrono::milliseconds ATimeout) {
  const auto End = std::chrono::steady_clock::now() + ATimeout;
  for (;;) {
    {
      std::unique_lock<std::mutex> Lock(FImpl->Callback.Mutex);
      TCallback& C = FImpl->Callback;
      if (!C.Changed.wait_until(Lock, End, [&] { return C.Fired || C.Lost || C.Stopped; })) return TOutcome::eoTimedOut;
      if (C.Stopped) return TOutcome::eoStopped;
      if (C.Lost) return TOutcome::eoLost;
      C.Fired = false;
      std::memcpy(FImpl->ResultBuffer, C.Result.data(), std::min<std::size_t>(C.Result.size(), FImpl->Length));
    }
    // The counts move into the request, which is queued again for the next.
    ISC_ULONG Counts[20] = {};
    isc_event_counts(Counts, static_cast<short>(FImpl->Length), FImpl->EventBuffer, FImpl->ResultBuffer);
    FImpl->ReleaseFired();
    FImpl->Queue();
    const bool WasBaseline = std::exchange(FImpl->Baseline, false);
    if (!WasBaseline) return TOutcome::eoPosted;
  }
}

void TFbEventWait::Stop() {
  std::lock_guard<std::mutex> Lock(FImpl->Callback.Mutex);
  FImpl->Callback.Stopped = true;
  FImpl->Callback.Changed.notify_all();
}
