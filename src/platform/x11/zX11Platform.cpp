#include "platform/x11/zX11Platform.h"

#include "core/platform/zPlatform.h"
#include "platform/x11/zClipboard_X11.h"
#include "platform/x11/zKeyboard_X11.h"
#include "platform/x11/zSystemServices_X11.h"
#include "platform/x11/zWindowSystem_X11.h"
#include "platform/x11/zX11Util.h"

#include <cstdlib>
#include <string>

std::unique_ptr<TX11Platform> TX11Platform::Open() {
  auto Connection = x11::TX11Connection::Open();
  if (Connection == nullptr) return nullptr;
  return std::unique_ptr<TX11Platform>(new TX11Platform(std::move(Connection)));
}

TX11Platform::TX11Platform(std::unique_ptr<x11::TX11Connection> AConnection)
    : FConnection(std::move(AConnection)),
      FWindows(std::make_unique<TWindowSystem_X11>(*FConnection)),
      FKeyboard(std::make_unique<TKeyboard_X11>(*FConnection)),
      FClipboard(std::make_unique<TClipboard_X11>(*FConnection)),
      FSystem(std::make_unique<TSystemServices_X11>(FConnection.get())) {
  TPlatform::SetWindowSystem(FWindows.get());
  TPlatform::SetKeyboard(FKeyboard.get());
  TPlatform::SetClipboard(FClipboard.get());
  TPlatform::SetSystem(FSystem.get());
}

TX11Platform::~TX11Platform() {
  TPlatform::SetWindowSystem(nullptr);
  TPlatform::SetKeyboard(nullptr);
  TPlatform::SetClipboard(nullptr);
  TPlatform::SetSystem(nullptr);
  FKeyboard->ReleaseAll();
}

int TX11Platform::EventFd() const { return FConnection->Fd(); }

void TX11Platform::DispatchEvents() {
  FConnection->DispatchPending();
  // Inside the program's own pumping during a send this is no place for the
  // agent's shortcut or for letting go of the send's keys.
  if (FPumpDepth > 0) return;
  // Back in the event loop no stroke of ours is under way: a key still down
  // was left by a send that broke off.
  FKeyboard->ReleaseAll();
  FSystem->RunPendingShortcut();
}

void TX11Platform::SetExtraMessageProcessing(std::function<void()> AProcessing) {
  std::function<void()> Counted;
  if (AProcessing)
    Counted = [this, Processing = std::move(AProcessing)] {
      ++FPumpDepth;
      Processing();
      --FPumpDepth;
    };
  // Our own GUI may own the clipboard we read: its loop answers for it.
  FConnection->SetExtra(Counted);
  FSystem->SetExtraMessageProcessing(std::move(Counted));
}

bool TX11Platform::IsWaylandSession() {
  const char* Type = std::getenv("XDG_SESSION_TYPE");
  if (Type != nullptr && std::string(Type) == "wayland") return true;
  const char* Wayland = std::getenv("WAYLAND_DISPLAY");
  return Wayland != nullptr && *Wayland != '\0';
}
