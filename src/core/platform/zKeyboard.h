#pragma once
#include <cstdint>

// Win32 virtual-key codes the system presses; backends translate them.
namespace VK {
inline constexpr std::uint8_t Return = 0x0D;
inline constexpr std::uint8_t Control = 0x11;
inline constexpr std::uint8_t Menu = 0x12;  // Alt
inline constexpr std::uint8_t S = 0x53;
inline constexpr std::uint8_t V = 0x56;
}  // namespace VK

// Synthetic keyboard input. Events join the system's input stream and reach
// whatever window has the keyboard focus.
class TKeyboard {
 public:
  virtual ~TKeyboard() = default;
  virtual void KeyEvent(std::uint8_t AVirtualKey, bool AKeyUp, bool AExtended) = 0;
};
