#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Message box flags and answers, with the Win32 values the system stores and
// compares (MB_* and ID*).
namespace MsgBoxFlag {
inline constexpr std::uint32_t Ok = 0x00u;
inline constexpr std::uint32_t OkCancel = 0x01u;
inline constexpr std::uint32_t YesNo = 0x04u;
inline constexpr std::uint32_t IconStop = 0x10u;         // 16, the error icon
inline constexpr std::uint32_t IconQuestion = 0x20u;     // 32
inline constexpr std::uint32_t IconWarning = 0x30u;      // 48
inline constexpr std::uint32_t IconInformation = 0x40u;  // 64
}  // namespace MsgBoxFlag

namespace MsgBoxResult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace MsgBoxResult

// The dialogs of the operating system that the core opens for the agent.
// Implemented by the backends and by the scripted dialogs of the tests.
class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;

  // A modal message box owned by AOwner (0: the backend's choice of this
  // program's active window). Text and caption are UTF-8; returns the
  // button pressed (MsgBoxResult).
  virtual int MessageBox(TWnd AOwner, const std::string& AText, const std::string& ACaption, std::uint32_t AFlags) = 0;

  // Opens the system's regional settings on their administrative page (on
  // Windows the page with the language for non-Unicode programs). A
  // platform without such a page does nothing.
  virtual void OpenRegionalSettings() = 0;
};
