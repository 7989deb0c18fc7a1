#pragma once
#include <cstdint>
#include <string>

#include "core/platform/zGeometry.h"

// Snapshot of a window with its parent and root, taken through the window
// system. Plain data: copied by value, comparable in tests.
struct TForegroundWindowParams {
  TWnd CurrentWnd = 0;
  TRect CurrentRect;
  std::string CurrentClassName;
  std::string CurrentCaption;
  bool IsIcon = false;
  std::uint32_t CurrentStyle = 0;
  std::uint32_t CurrentStyleEx = 0;
  std::uintptr_t CurrentWndProc = 0;  // never filled
  TWnd ParentWnd = 0;
  std::string ParentClassName;
  std::string ParentCaption;
  std::uint32_t ParentStyle = 0;
  std::uint32_t ParentStyleEx = 0;
  TWnd RootWnd = 0;
  std::string RootClassName;
  std::string RootCaption;
  std::uint32_t RootStyle = 0;
  std::uint32_t RootStyleEx = 0;
  std::uint32_t Owner = 0;  // never filled

  // Fills every field from AWnd; has no failing case.
  bool Init_By(TWnd AWnd);
  // Forgets the window and its rectangle; the texts keep their last values.
  void Clear();

  std::int32_t Width() const { return CurrentRect.Width(); }
  std::int32_t Height() const { return CurrentRect.Height(); }

  bool operator==(const TForegroundWindowParams&) const = default;
};
