#include "x11/zClipboard_X11.h"

#include "x11/zX11Util.h"

struct TClipboard_X11::TImpl {
  explicit TImpl(x11::TX11Connection& AConnection) : Conn(AConnection) {}
  x11::TX11Connection& Conn;
};

TClipboard_X11::TClipboard_X11(x11::TX11Connection& AConnection) : FImpl(std::make_unique<TImpl>(AConnection)) {}
TClipboard_X11::~TClipboard_X11() = default;
std::optional<std::string> TClipboard_X11::ReadText() { return std::nullopt; }
bool TClipboard_X11::WriteText(const std::string&, bool) { return false; }
bool TClipboard_X11::WritePicture(const std::string&, bool) { return false; }
bool TClipboard_X11::WriteFileList(const std::vector<std::string>&, TDropEffect, bool) { return false; }
std::optional<TClipboardContent> TClipboard_X11::TakeSnapshot() { return std::nullopt; }
bool TClipboard_X11::RestoreSnapshot(const TClipboardContent&) { return false; }
std::uint64_t TClipboard_X11::SequenceNumber() { return 0; }
