// Windows built like the Linux messengers' for the X11 end-to-end tests, and
// two small clipboard tools beside them.
//
//   fake-messenger-x11 windows LOG READY   the windows; every click, key and
//                                          paste goes to LOG; READY lists the
//                                          windows' ids once they are up
//   fake-messenger-x11 copy READY TEXT PNG owns the clipboard with text and a
//                                          picture, as another program would,
//                                          until someone else copies
//   fake-messenger-x11 dump OUT            writes what the clipboard holds
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FakeMessengerX11.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// Connection and root window shared by the code below. main sets both before it starts a mode, and
// A(), WaitEvent and the readers use Dpy without checking it, so nothing here may run before
// XOpenDisplay has succeeded.
Display* Dpy = nullptr;
Window Root = 0;

// False tells the server to create an atom it does not have yet, so a name no other program has
// used still gives a usable number.
Atom A(const char* AName) { return XInternAtom(Dpy, AName, False); }

// "WxH rrggbb" of a PNG, the colour of its top-left pixel.
std::string PngFacts(const Bytes& AData) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  // libpng's simplified API refuses an image whose version field is not filled in before the first
  // call.
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Image, AData.data(), AData.size())) return "undecodable";
  // Set after the header is read, because that call fills in the image's own format;
  // PNG_IMAGE_SIZE below depends on this choice, four bytes a pixel.
  Image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> Pixels(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) return "undecodable";
  // Alpha is printed as well, as the last pair: a 2 by 1 picture starting with an opaque red pixel
  // gives "2x1 ff0000ff".
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%ux%u %02x%02x%02x%02x", Image.width, Image.height, Pixels[0], Pixels[1],
                Pixels[2], Pixels[3]);
  return Buffer;
}

// Waits for one type of event on one window and leaves the others in Xlib's queue, so keys and
// clicks that arrive during a paste still reach the main loop afterwards. Returns false once the
// time is up, with AEvent not filled in.
bool WaitEvent(Window AWnd, int AType, XEvent& AEvent, int AMilliseconds) {
  const auto Deadline = Clock::now() + std::chrono::milliseconds(AMilliseconds);
  while (Clock::now() < Deadline) {
    if (XCheckTypedWindowEvent(Dpy, AWnd, AType, &AEvent)) return true;
    pollfd P{ConnectionNumber(Dpy), POLLIN, 0};
    // Sleeps at most 5 ms for new data, so the loop neither spins nor overshoots the deadline by
    // much.
    poll(&P, 1, 5);
  }
  return false;
}

// One target of the clipboard, as a messenger reads it (INCR included).
std::optional<std::pair<Atom, Bytes>> ReadTarget(Window AWnd, Atom ATarget) {
  // The same property serves each read, so what an earlier read may have left is deleted before
  // the owner is asked to write.
  const Atom Property = A("FAKE_PASTE");
  XDeleteProperty(Dpy, AWnd, Property);
  XConvertSelection(Dpy, A("CLIPBOARD"), ATarget, Property, AWnd, CurrentTime);
  XFlush(Dpy);
  XEvent Event;
  // An owner that cannot supply the target answers with property 0; that and two seconds of
  // silence both come back as nullopt.
  if (!WaitEvent(AWnd, SelectionNotify, Event, 2000) || Event.xselection.property == 0) return std::nullopt;
  auto Get = [&](Atom& AType, Bytes& AOut) {
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    // The length counts 32-bit units, so up to 64 MiB comes in one call. True deletes the property
    // once it is read to the end, and in an INCR transfer that deletion is what asks the owner for
    // the next piece. A property that does not exist is still a Success, with type 0 and no data.
    if (XGetWindowProperty(Dpy, AWnd, Property, 0, 1 << 24, True, AnyPropertyType, &AType, &Format, &Count, &After,
                           &Data) != Success)
      return false;
    // Xlib hands out format 32 items as C longs, whatever their size on the wire: five atoms take
    // 40 bytes where a long has 8.
    const std::size_t Size = Format == 32 ? Count * sizeof(long) : Count * static_cast<std::size_t>(Format / 8);
    if (Data != nullptr) {
      AOut.assign(Data, Data + Size);
      XFree(Data);
    }
    return true;
  };
  Atom Type = 0;
  Bytes Data;
  if (!Get(Type, Data)) return std::nullopt;
  // The owner has only announced a transfer in pieces. The value read so far is a size, not
  // content, so it is dropped; reading it has already deleted the property and so started the
  // transfer.
  if (Type == A("INCR")) {
    Data.clear();
    for (;;) {
      XEvent Change;
      // The window must have PropertyChangeMask selected, or no notice ever comes. Notices of our
      // own deletions are skipped, since only a new value can carry a piece.
      do {
        if (!WaitEvent(AWnd, PropertyNotify, Change, 2000)) return std::nullopt;
      } while (Change.xproperty.atom != Property || Change.xproperty.state != PropertyNewValue);
      Bytes Piece;
      Atom PieceType = 0;
      if (!Get(PieceType, Piece)) return std::nullopt;
      // The notice of the announcement itself, already taken: not a piece.
      if (PieceType == 0) continue;
      // The pieces carry the real type, which replaces INCR in the result.
      Type = PieceType;
      // A piece that exists but is empty marks the end, unlike a missing property, which has type
      // 0.
      if (Piece.empty()) break;
      Data.insert(Data.end(), Piece.begin(), Piece.end());
    }
  }
  return std::make_pair(Type, Data);
}

std::vector<std::string> ReadTargets(Window AWnd) {
  std::vector<std::string> Names;
  auto List = ReadTarget(AWnd, A("TARGETS"));
  if (!List) return Names;
  // Matches how ReadTarget stores format 32 data, one long per atom, so the count is the byte size
  // divided by sizeof(long).
  const auto* Atoms = reinterpret_cast<const long*>(List->second.data());
  for (std::size_t i = 0; i < List->second.size() / sizeof(long); ++i) {
    char* Name = XGetAtomName(Dpy, static_cast<Atom>(Atoms[i]));
    if (Name != nullptr) {
      Names.push_back(Name);
      XFree(Name);
    }
  }
  return Names;
}

bool Has(const std::vector<std::string>& AList, const char* AName) {
  for (const auto& N : AList)
    if (N == AName) return true;
  return false;
}

std::string Text(const Bytes& AData) { return std::string(AData.begin(), AData.end()); }

// -------------------------------------------------------------------- windows

int RunWindows(const char* ALog, const char* AReady) {
  // Appends, so lines already in the log stay.
  std::FILE* Log = std::fopen(ALog, "a");
  if (Log == nullptr) return 2;
  std::map<Window, std::string> Tags;
  std::vector<Window> Made;
  for (const auto& W : fakemsg::Windows) {
    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = WhitePixel(Dpy, DefaultScreen(Dpy));
    // PropertyChangeMask is there for ReadTarget: pasting a large picture waits for property
    // notices on the window that got the key.
    Attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask | PropertyChangeMask;
    const Window Wnd =
        XCreateWindow(Dpy, Root, W.X, W.Y, static_cast<unsigned>(W.Width), static_cast<unsigned>(W.Height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &Attributes);
    XClassHint Class{const_cast<char*>(W.Instance), const_cast<char*>(W.Class)};
    XSetClassHint(Dpy, Wnd, &Class);
    XStoreName(Dpy, Wnd, W.Tag);  // WM_NAME in Latin-1: the UTF-8 name must win
    XChangeProperty(Dpy, Wnd, A("_NET_WM_NAME"), A("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(W.Title), static_cast<int>(std::strlen(W.Title)));
    XSizeHints Size{};
    // The US flags present place and size as the user's choice, which window managers usually
    // respect, so the windows stand where the table puts them.
    Size.flags = USPosition | USSize | PMinSize;
    Size.x = W.X;
    Size.y = W.Y;
    Size.width = Size.min_width = W.Width;
    Size.height = Size.min_height = W.Height;
    XSetWMNormalHints(Dpy, Wnd, &Size);
    XWMHints Hints{};
    Hints.flags = InputHint | StateHint;
    Hints.input = True;
    Hints.initial_state = NormalState;
    XSetWMHints(Dpy, Wnd, &Hints);
    // The transient parent is the first window made, so the table must list a main window before
    // any dialog.
    if (W.Dialog && !Made.empty()) {
      XSetTransientForHint(Dpy, Wnd, Made.front());
      const Atom Type = A("_NET_WM_WINDOW_TYPE_DIALOG");
      XChangeProperty(Dpy, Wnd, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Type), 1);
    }
    Tags[Wnd] = W.Tag;
    Made.push_back(Wnd);
  }
  // Mapped only after the names, classes and hints are set, because a window manager reads them
  // when the window appears.
  for (Window Wnd : Made) XMapWindow(Dpy, Wnd);
  XSync(Dpy, False);
  // Mapped: wait for each to be viewable before saying so.
  for (Window Wnd : Made) {
    // Up to 400 rounds of at most 5 ms, about two seconds a window; after that the start goes on
    // even if the window is not viewable.
    for (int i = 0; i < 400; ++i) {
      XWindowAttributes Info{};
      XGetWindowAttributes(Dpy, Wnd, &Info);
      if (Info.map_state == IsViewable) break;
      pollfd P{ConnectionNumber(Dpy), POLLIN, 0};
      poll(&P, 1, 5);
    }
  }
  {
    // Written under another name and renamed once the stream is closed, so whoever waits for the
    // ready file never sees half a list. Made follows the order of the table, so one index serves
    // both.
    std::ofstream Ready(std::string(AReady) + ".tmp");
    for (std::size_t i = 0; i < Made.size(); ++i) Ready << fakemsg::Windows[i].Tag << ' ' << Made[i] << '\n';
  }
  std::rename((std::string(AReady) + ".tmp").c_str(), AReady);

  // Benchmarks read when each line came (the monotonic clock, which every
  // process on this machine shares) from a file of their own.
  FILE* Times = nullptr;
  if (const char* TimesPath = std::getenv("FAKE_MESSENGER_TIMES")) Times = std::fopen(TimesPath, "a");
  // The time goes out before the log line, so a reader who has seen an event in the log finds its
  // time already there. Each line is flushed at once because the loop below never ends and the
  // files are read while it runs.
  auto Write = [&](const std::string& ALine) {
    if (Times != nullptr) {
      const auto Now = std::chrono::steady_clock::now().time_since_epoch();
      std::fprintf(Times, "%lld\t%s\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(Now).count()),
                   ALine.c_str());
      std::fflush(Times);
    }
    std::fputs((ALine + "\n").c_str(), Log);
    std::fflush(Log);
  };
  for (;;) {
    XEvent Event;
    XNextEvent(Dpy, &Event);
    const auto Tag = Tags.find(Event.xany.window);
    // Events of windows not made here have no tag to log under.
    if (Tag == Tags.end()) continue;
    if (Event.type == ButtonPress) {
      Write(Tag->second + "\tclick\t" + std::to_string(Event.xbutton.x) + "\t" + std::to_string(Event.xbutton.y));
    } else if (Event.type == KeyPress || Event.type == KeyRelease) {
      // Index 0 is the key without Shift, so Ctrl+Shift+V is still found as "v" and logged with
      // the modifiers "CS".
      const KeySym Sym = XLookupKeysym(&Event.xkey, 0);
      const char* Name = XKeysymToString(Sym);
      std::string Mods;
      // The state is the one just before the event: pressing Ctrl itself logs "-", releasing it
      // logs "C".
      if (Event.xkey.state & ControlMask) Mods += 'C';
      if (Event.xkey.state & Mod1Mask) Mods += 'A';
      if (Event.xkey.state & ShiftMask) Mods += 'S';
      if (Event.xkey.state & Mod4Mask) Mods += 'W';
      if (Mods.empty()) Mods = "-";
      Write(Tag->second + (Event.type == KeyPress ? "\tkey\t" : "\tkeyup\t") + (Name ? Name : "?") + "\t" + Mods);
      // The key line is already in the log, so a paste line always follows the press that caused
      // it. Releases do not paste.
      if (Event.type == KeyPress && Sym == XK_v && (Event.xkey.state & ControlMask)) {
        // Paste as a messenger does: files first, then a picture, then text.
        const auto Targets = ReadTargets(Event.xkey.window);
        std::string Line = Tag->second + "\tpaste\t";
        // Either target is enough to count as files. Both are then read, and one that is not
        // offered leaves its field empty, so the number of fields stays the same.
        if (Has(Targets, "x-special/gnome-copied-files") || Has(Targets, "text/uri-list")) {
          const auto Uris = ReadTarget(Event.xkey.window, A("text/uri-list"));
          const auto Gnome = ReadTarget(Event.xkey.window, A("x-special/gnome-copied-files"));
          Line += "files\t" + fakemsg::Escape(Uris ? Text(Uris->second) : "") + "\t" +
                  fakemsg::Escape(Gnome ? Text(Gnome->second) : "");
        } else if (Has(Targets, "image/png")) {
          const auto Png = ReadTarget(Event.xkey.window, A("image/png"));
          // "unreadable" means the owner did not deliver the picture; "undecodable", from
          // PngFacts, means that bytes came but are not a valid PNG.
          Line += Png ? "png\t" + PngFacts(Png->second) : "png\tunreadable";
        } else if (Has(Targets, "UTF8_STRING")) {
          const auto Utf8 = ReadTarget(Event.xkey.window, A("UTF8_STRING"));
          Line += Utf8 ? "text\t" + fakemsg::Escape(Text(Utf8->second)) : "text\tunreadable";
        } else {
          Line += "none";
        }
        // Only the presence of the target is looked at; its content is not read.
        if (Has(Targets, "x-kde-passwordManagerHint")) Line += "\tsecret";
        Write(Line);
      }
    }
  }
}

// ----------------------------------------------------------------------- copy

int RunCopy(const char* AReady, const std::string& AText, const char* APngPath) {
  std::ifstream In(APngPath, std::ios::binary);
  const Bytes Png((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  XSetWindowAttributes Attributes{};
  Attributes.event_mask = PropertyChangeMask;
  // Never mapped: it exists to own the selection and to receive its events.
  const Window Wnd =
      XCreateWindow(Dpy, Root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &Attributes);
  // A real timestamp, as careful owners take one.
  XChangeProperty(Dpy, Wnd, A("FAKE_STAMP"), XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent Stamp;
  WaitEvent(Wnd, PropertyNotify, Stamp, 2000);
  XSetSelectionOwner(Dpy, A("CLIPBOARD"), Wnd, Stamp.xproperty.time);
  // XSetSelectionOwner reports no failure, so the owner is asked for. The ready file is written
  // only after this, when a paste can already be answered.
  if (XGetSelectionOwner(Dpy, A("CLIPBOARD")) != Wnd) return 3;
  {
    std::ofstream Ready(AReady);
    Ready << "owner " << Wnd << '\n';
  }
  const std::map<Atom, Bytes> Served = {
      {A("UTF8_STRING"), Bytes(AText.begin(), AText.end())},
      {A("text/plain;charset=utf-8"), Bytes(AText.begin(), AText.end())},
      {A("image/png"), Png},
  };
  // Pictures go in pieces above this, as toolkits hand them over.
  constexpr std::size_t Chunk = 32 * 1024;
  // One picture or text on its way to one reader. Data is a copy of its own, and Offset counts the
  // bytes already handed over.
  struct TTransfer {
    Window Requestor;
    Atom Property;
    Atom Type;
    Bytes Data;
    std::size_t Offset;
  };
  std::vector<TTransfer> Transfers;
  for (;;) {
    XEvent Event;
    XNextEvent(Dpy, &Event);
    if (Event.type == SelectionClear) return 0;  // someone else copied
    // A reader deletes the property when it has taken a piece, which is the request for the next.
    // With 70000 bytes the pieces are 32768, 32768 and 4464, then an empty one that tells the
    // reader it is complete.
    if (Event.type == PropertyNotify && Event.xproperty.state == PropertyDelete) {
      for (auto It = Transfers.begin(); It != Transfers.end(); ++It) {
        // Window and property together identify a transfer, so several readers can be served at
        // the same time.
        if (It->Requestor != Event.xproperty.window || It->Property != Event.xproperty.atom) continue;
        const std::size_t Size = std::min(Chunk, It->Data.size() - It->Offset);
        XChangeProperty(Dpy, It->Requestor, It->Property, It->Type, 8, PropModeReplace, It->Data.data() + It->Offset,
                        static_cast<int>(Size));
        It->Offset += Size;
        // The iterator is invalid after this; the break below leaves the loop before it is used
        // again.
        if (Size == 0) Transfers.erase(It);
        XFlush(Dpy);
        break;
      }
      continue;
    }
    if (Event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& R = Event.xselectionrequest;
    // The answer repeats the request's fields, by which the reader recognises it. Its property
    // stays as asked for on success and becomes 0 for a refusal.
    XEvent Reply{};
    Reply.xselection.type = SelectionNotify;
    Reply.xselection.requestor = R.requestor;
    Reply.xselection.selection = R.selection;
    Reply.xselection.target = R.target;
    Reply.xselection.time = R.time;
    Reply.xselection.property = R.property;
    if (R.target == A("TARGETS")) {
      // Format 32 data must be an array of longs, and Atom is an unsigned long, so the vector can
      // be passed as it is. The served targets follow in the order of their atom numbers.
      std::vector<Atom> List{A("TARGETS"), A("TIMESTAMP")};
      for (const auto& [Target, Data] : Served) List.push_back(Target);
      XChangeProperty(Dpy, R.requestor, R.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(List.data()), static_cast<int>(List.size()));
    } else if (R.target == A("TIMESTAMP")) {
      const long T = static_cast<long>(Stamp.xproperty.time);
      XChangeProperty(Dpy, R.requestor, R.property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&T), 1);
    } else if (auto It = Served.find(R.target); It != Served.end()) {
      // Exactly 32768 bytes still go in one go; one byte more starts a transfer in pieces.
      if (It->second.size() > Chunk) {
        // Selected before the announcement is written, or the reader's first deletion could be
        // missed and the transfer would never start. Event masks are kept per client, so the
        // reader's own selection is untouched.
        XSelectInput(Dpy, R.requestor, PropertyChangeMask);
        const long Size = static_cast<long>(It->second.size());
        XChangeProperty(Dpy, R.requestor, R.property, A("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&Size), 1);
        Transfers.push_back({R.requestor, R.property, R.target, It->second, 0});
      } else {
        XChangeProperty(Dpy, R.requestor, R.property, R.target, 8, PropModeReplace, It->second.data(),
                        static_cast<int>(It->second.size()));
      }
    } else {
      Reply.xselection.property = 0;
    }
    // Sent after the property is written, since the reader fetches it as soon as this arrives.
    XSendEvent(Dpy, R.requestor, False, NoEventMask, &Reply);
    XFlush(Dpy);
  }
}

// ----------------------------------------------------------------------- dump

int RunDump(const char* AOut) {
  XSetWindowAttributes Attributes{};
  // ReadTarget needs these notices to follow a transfer in pieces.
  Attributes.event_mask = PropertyChangeMask;
  const Window Wnd =
      XCreateWindow(Dpy, Root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &Attributes);
  std::ostringstream Out;
  const Window Owner = XGetSelectionOwner(Dpy, A("CLIPBOARD"));
  Out << "owner\t" << (Owner != 0 ? "some" : "none") << '\n';
  // Without an owner nobody would answer, so the dump is the single line "owner", "none".
  if (Owner != 0) {
    const auto Targets = ReadTargets(Wnd);
    for (const auto& T : Targets) Out << "target\t" << T << '\n';
    if (const auto Utf8 = ReadTarget(Wnd, A("UTF8_STRING")))
      Out << "text\t" << fakemsg::Escape(Text(Utf8->second)) << '\n';
    // Size and fingerprint stand for the picture, so a test can compare the bytes without having
    // them in the dump.
    if (const auto Png = ReadTarget(Wnd, A("image/png")))
      Out << "png\t" << Png->second.size() << '\t' << fakemsg::Fnv(Png->second) << '\n';
  }
  std::ofstream File(std::string(AOut) + ".tmp");
  File << Out.str();
  // Closed before the rename, so the buffered text is on file when the final name appears.
  File.close();
  std::rename((std::string(AOut) + ".tmp").c_str(), AOut);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 1 stands for wrong arguments, here and at the end. 2 means no display, and also a
  // log that RunWindows cannot open; 3 comes from RunCopy when it does not get the clipboard.
  if (argc < 3) return 1;
  Dpy = XOpenDisplay(nullptr);
  if (Dpy == nullptr) return 2;
  Root = DefaultRootWindow(Dpy);
  const std::string Mode = argv[1];
  if (Mode == "windows" && argc == 4) return RunWindows(argv[2], argv[3]);
  if (Mode == "copy" && argc == 5) return RunCopy(argv[2], argv[3], argv[4]);
  if (Mode == "dump" && argc == 3) return RunDump(argv[2]);
  return 1;
}
