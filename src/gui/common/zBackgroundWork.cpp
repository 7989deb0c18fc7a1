/*
 * Runs one work at a time and tags its queued steps with the current generation.
 */
#include "gui/common/zBackgroundWork.h"

#include <QMetaObject>
#include <QObject>

void TBackgroundWork::Start(std::function<void()> AWork) {
  // Assigning over a joinable thread would terminate the program.
  Join();
  FStopRequested = false;
  FThread = std::thread(std::move(AWork));
}

void TBackgroundWork::Post(std::function<void()> AStep) {
  const std::uint64_t Generation = FGeneration;
  QMetaObject::invokeMethod(
      FReceiver,
      [this, Generation, Step = std::move(AStep)] {
        if (Generation == FGeneration) Step();
      },
      Qt::QueuedConnection);
}

void TBackgroundWork::Join() {
  if (FThread.joinable()) FThread.join();
}

void TBackgroundWork::Stop() {
  RequestStop();
  Join();
  // Raised after the join, so the work's last steps are dropped too.
  ++FGeneration;
}
