/*
 * Offers and reads the X11 CLIPBOARD selection, whose data stays with the owning program and is
 * handed over on request. A write builds a list of targets and takes ownership with Own; requests
 * then arrive through HandleEvent and are answered by Serve, with large data continued piece by
 * piece. A read goes the other way: Convert asks the owner for one target and waits while the same
 * handler records the answer. Reads share one property and one set of answer fields, so only one
 * conversion can be under way at a time. A sequence number tells callers that the content changed.
 */
#include "platform/x11/zClipboard_X11.h"

#include "platform/x11/zX11Util.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <list>

#include "platform/x11/zPicture_X11.h"
#include "platform/x11/zSystemServices_X11.h"

using x11::TClock;
using x11::TProperty;

namespace {

// How long an owner may take to answer one request of a snapshot or read;
// an owner that misses it is taken for hung and asked nothing more.
constexpr int AnswerWaitMs = 300;
// A whole incremental transfer, from either side.
constexpr int IncrementalWaitMs = 2000;
// More than this of one target is not carried.
constexpr std::size_t MaxTargetBytes = 32u * 1024 * 1024;
// Above this we hand data over in pieces (INCR), as peers expect.
constexpr std::size_t MaxDirectBytes = 256u * 1024;
constexpr std::size_t IncrementChunk = 64u * 1024;

// Targets that are requests, not content.
constexpr const char* NotContent[] = {"TARGETS", "MULTIPLE",         "TIMESTAMP",       "SAVE_TARGETS",
                                      "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY", "INCR"};

// A snapshot's format name: the target, and the type after a line break when
// the owner answered with another type (TEXT answered as UTF8_STRING).
constexpr char TypeSeparator = '\n';

// ATrailing decides whether the last entry gets a separator too. For two addresses U1 and U2 and a
// line break, true gives "U1\nU2\n" and false gives "U1\nU2". An empty list gives an empty string
// either way.
std::string UriList(const std::vector<std::string>& APaths, const char* ASeparator, bool ATrailing) {
  std::string Out;
  for (std::size_t i = 0; i < APaths.size(); ++i) {
    Out += xdg::FileUri(APaths[i]);
    if (ATrailing || i + 1 < APaths.size()) Out += ASeparator;
  }
  return Out;
}

}  // namespace

// Holds both sides of the clipboard: what we serve as owner, and the state of a read from another
// owner. While Owning is false, Served is empty once Own, Disown or the SelectionClear case has
// finished.
struct TClipboard_X11::TImpl {
  // One target we serve.
  struct TServed {
    Atom Target = 0;
    Atom Type = 0;
    std::vector<unsigned char> Data;
  };
  // An incremental hand-over to one requestor.
  struct TOutgoing {
    Window Requestor = 0;
    Atom Property = 0;
    Atom Type = 0;
    std::vector<unsigned char> Data;
    // Bytes of Data already handed over. When it reaches the size of Data, the next piece is the
    // empty one that ends the transfer.
    std::size_t Offset = 0;
    TClock::time_point Deadline;
  };
  // What a conversion brought back.
  struct TAnswer {
    Atom Type = 0;
    std::vector<unsigned char> Data;
  };

  x11::TX11Connection& Conn;
  x11::TOwnWindow Owner;
  Atom Clipboard;
  Atom ReadProperty;
  int FixesEventBase = -1;

  std::vector<TServed> Served;
  bool Owning = false;
  // Server time at which we took the clipboard. It dates our ownership in Serve and is passed
  // again when we give the clipboard up.
  Time OwnTime = CurrentTime;
  std::list<TOutgoing> Outgoing;

  // Compare this number for a difference, don't count copies with it: one takeover by another
  // program can raise it both in the SelectionClear case and in the XFixes case.
  std::uint64_t Sequence = 1;
  // The owner last accounted for in Sequence. SequenceNumber compares it with the server's answer
  // to find a change that no event reported.
  Window LastOwner = 0;

  // The conversion under way.
  std::optional<XSelectionEvent> Notified;
  // Set when a new value lands in ReadProperty. ReadIncrementally clears it before each wait, so
  // it stands for the piece being waited for.
  bool PropertyArrived = false;

  explicit TImpl(x11::TX11Connection& AConnection)
      : Conn(AConnection),
        Owner(AConnection.Dpy(), AConnection.Root(), PropertyChangeMask),
        Clipboard(AConnection.A("CLIPBOARD")),
        ReadProperty(AConnection.A("_QUILLET_CLIPBOARD")) {
    int ErrorBase = 0;
    if (XFixesQueryExtension(Conn.Dpy(), &FixesEventBase, &ErrorBase)) {
      // Besides a new owner, this reports an owner whose window or connection went away, which
      // also changes what the clipboard holds. Without the extension FixesEventBase stays -1, and
      // SequenceNumber has to notice a new owner by asking the server.
      XFixesSelectSelectionInput(Conn.Dpy(), Owner.Get(), Clipboard,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
    } else {
      FixesEventBase = -1;
    }
    // The owner found at the start is the baseline, so that the first SequenceNumber does not take
    // it for a change.
    LastOwner = XGetSelectionOwner(Conn.Dpy(), Clipboard);
    Conn.AddHandler([this](XEvent& AEvent) { return HandleEvent(AEvent); });
  }

  ~TImpl() {
    // The old time matters: if another program has taken the clipboard since and its
    // SelectionClear was not handled yet, the server ignores a request dated before that takeover,
    // and the new owner keeps the clipboard.
    if (Owning) XSetSelectionOwner(Conn.Dpy(), Clipboard, 0, OwnTime);
  }

  // Returns true for events that belong to this clipboard and false for others, such as those of a
  // different window or selection. It only records answers for a waiting read, while requests from
  // other programs are served on the spot.
  bool HandleEvent(XEvent& AEvent) {
    switch (AEvent.type) {
      case SelectionRequest:
        if (AEvent.xselectionrequest.owner != Owner.Get()) return false;
        Serve(AEvent.xselectionrequest);
        return true;
      case SelectionClear:
        if (AEvent.xselectionclear.window != Owner.Get() || AEvent.xselectionclear.selection != Clipboard) return false;
        // Someone else copied: what we held is gone.
        if (Owning) ++Sequence;
        Owning = false;
        Served.clear();
        return true;
      case SelectionNotify:
        if (AEvent.xselection.requestor != Owner.Get()) return false;
        Notified = AEvent.xselection;
        return true;
      case PropertyNotify:
        if (AEvent.xproperty.window == Owner.Get()) {
          // Deletions of ReadProperty also come through here, since reading a piece removes it.
          // Only a new value means that there is something to fetch.
          if (AEvent.xproperty.atom == ReadProperty && AEvent.xproperty.state == PropertyNewValue)
            PropertyArrived = true;
          return AEvent.xproperty.atom == ReadProperty;
        }
        // A deletion on a foreign window is how a requestor says that it has taken the current
        // piece. Continue returns false when no hand-over matches the window and property.
        if (AEvent.xproperty.state == PropertyDelete) return Continue(AEvent.xproperty.window, AEvent.xproperty.atom);
        return false;
      default:
        if (FixesEventBase >= 0 && AEvent.type == FixesEventBase + XFixesSelectionNotify) {
          const auto& Fixes = reinterpret_cast<const XFixesSelectionNotifyEvent&>(AEvent);
          if (Fixes.selection != Clipboard) return false;
          // Our own writes are counted when they are made.
          if (Fixes.owner != Owner.Get()) ++Sequence;
          LastOwner = Fixes.owner;
          return true;
        }
        return false;
    }
  }

  // Tells the requestor how its request ended. AProperty names where the data was stored and zero
  // means refusal, so the data must be in place before this is sent. The requestor's window may be
  // gone by then, hence the error trap.
  void Reply(const XSelectionRequestEvent& ARequest, Atom AProperty) {
    XEvent Event{};
    Event.xselection.type = SelectionNotify;
    Event.xselection.requestor = ARequest.requestor;
    Event.xselection.selection = ARequest.selection;
    Event.xselection.target = ARequest.target;
    Event.xselection.property = AProperty;
    Event.xselection.time = ARequest.time;
    x11::TErrorTrap Trap(Conn.Dpy());
    XSendEvent(Conn.Dpy(), ARequest.requestor, False, NoEventMask, &Event);
    XFlush(Conn.Dpy());
  }

  void Serve(const XSelectionRequestEvent& ARequest) {
    // Obsolete requestors leave the property out: use the target.
    const Atom Property = ARequest.property != 0 ? ARequest.property : ARequest.target;
    // A request dated before we became owner was meant for the previous content and is refused.
    // With OwnTime 5000, a request of time 4000 is stale and one of 5000 is not. CurrentTime
    // carries no date, so it skips the check.
    const bool Stale = ARequest.time != CurrentTime && OwnTime != CurrentTime && ARequest.time < OwnTime;
    if (!Owning || ARequest.selection != Clipboard || Stale) return Reply(ARequest, 0);
    Display* Dpy = Conn.Dpy();
    x11::TErrorTrap Trap(Dpy);
    if (ARequest.target == Conn.A("TARGETS")) {
      // TARGETS and TIMESTAMP are answered here and never stored in Served, so they have to be
      // added to the list by hand.
      std::vector<Atom> Targets{Conn.A("TARGETS"), Conn.A("TIMESTAMP")};
      for (const auto& Item : Served) Targets.push_back(Item.Target);
      XChangeProperty(Dpy, ARequest.requestor, Property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Targets.data()), static_cast<int>(Targets.size()));
      return Reply(ARequest, Property);
    }
    if (ARequest.target == Conn.A("TIMESTAMP")) {
      // Xlib takes format 32 data as an array of long even where long has 64 bits, so the value
      // has to be a long and not a 32-bit integer. The announced size below follows the same rule.
      const long Stamp = static_cast<long>(OwnTime);
      XChangeProperty(Dpy, ARequest.requestor, Property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Stamp), 1);
      return Reply(ARequest, Property);
    }
    const auto It = std::find_if(Served.begin(), Served.end(),
                                 [&](const TServed& AItem) { return AItem.Target == ARequest.target; });
    if (It == Served.end()) return Reply(ARequest, 0);
    if (It->Data.size() > MaxDirectBytes) {
      // Large data goes in pieces: first the announcement with its size.
      XSelectInput(Dpy, ARequest.requestor, PropertyChangeMask);
      const long Size = static_cast<long>(It->Data.size());
      XChangeProperty(Dpy, ARequest.requestor, Property, Conn.A("INCR"), 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Size), 1);
      // The entry gets its own copy of the data, so a hand-over under way survives a later Own or
      // a SelectionClear, which replace or empty Served. Property changes of the requestor are
      // selected before the announcement, because its first deletion is what starts Continue.
      Outgoing.push_back({ARequest.requestor, Property, It->Type, It->Data, 0,
                          TClock::now() + std::chrono::milliseconds(IncrementalWaitMs)});
      return Reply(ARequest, Property);
    }
    XChangeProperty(Dpy, ARequest.requestor, Property, It->Type, 8, PropModeReplace, It->Data.data(),
                    static_cast<int>(It->Data.size()));
    Reply(ARequest, Property);
  }

  // The requestor took a piece of an incremental hand-over: the next one.
  bool Continue(Window ARequestor, Atom AProperty) {
    const auto Now = TClock::now();
    // Entries whose requestor stopped taking pieces are dropped here, along with their copy of the
    // data.
    Outgoing.remove_if([&](const TOutgoing& A) { return A.Deadline < Now; });
    for (auto It = Outgoing.begin(); It != Outgoing.end(); ++It) {
      if (It->Requestor != ARequestor || It->Property != AProperty) continue;
      // Each deletion sends the next chunk. For 300 KiB the first four pieces have 64 KiB, the
      // fifth has 44 KiB, and the sixth is empty because Offset has reached the end.
      const std::size_t Size = std::min(IncrementChunk, It->Data.size() - It->Offset);
      x11::TErrorTrap Trap(Conn.Dpy());
      XChangeProperty(Conn.Dpy(), ARequestor, AProperty, It->Type, 8, PropModeReplace, It->Data.data() + It->Offset,
                      static_cast<int>(Size));
      XFlush(Conn.Dpy());
      It->Offset += Size;
      // The limit starts anew with each piece, so it bounds the wait for one step and not the
      // whole hand-over.
      It->Deadline = Now + std::chrono::milliseconds(IncrementalWaitMs);
      // The empty piece ends the transfer.
      if (Size == 0) Outgoing.erase(It);
      return true;
    }
    return false;
  }

  bool Own(std::vector<TServed> AItems) {
    Display* Dpy = Conn.Dpy();
    Served = std::move(AItems);
    // A real server time is needed instead of CurrentTime: Serve compares requests with it and
    // TIMESTAMP hands it out.
    OwnTime = Conn.ServerTime(Owner.Get());
    XSetSelectionOwner(Dpy, Clipboard, Owner.Get(), OwnTime);
    // XSetSelectionOwner reports no failure, so the server is asked who owns the clipboard now. On
    // failure Served is emptied and the caller gets false.
    Owning = XGetSelectionOwner(Dpy, Clipboard) == Owner.Get();
    ++Sequence;
    // Recording ourselves as the owner keeps SequenceNumber from counting this write a second
    // time.
    LastOwner = Owning ? Owner.Get() : LastOwner;
    if (!Owning) Served.clear();
    return Owning;
  }

  void Disown() {
    // Only our own ownership is given up; a clipboard that another program holds is not touched.
    if (Owning) XSetSelectionOwner(Conn.Dpy(), Clipboard, 0, OwnTime);
    XFlush(Conn.Dpy());
    Owning = false;
    Served.clear();
    ++Sequence;
  }

  void AddMarks(std::vector<TServed>& AItems, bool ATemporary) {
    // Clipboard managers and history tools skip content marked as a secret.
    if (ATemporary) AItems.push_back({Conn.A("x-kde-passwordManagerHint"), XA_STRING, {'s', 'e', 'c', 'r', 'e', 't'}});
  }

  Window CurrentOwner() { return XGetSelectionOwner(Conn.Dpy(), Clipboard); }

  // Asks the owner for one target; nullopt when it refused or did not answer
  // in time (then ATimedOut is set).
  std::optional<TAnswer> Convert(Atom ATarget, bool& ATimedOut) {
    ATimedOut = false;
    // Our own content comes straight from Served, without a request to ourselves through the
    // server.
    if (Owning) {
      for (const auto& Item : Served)
        if (Item.Target == ATarget) return TAnswer{Item.Type, Item.Data};
      return std::nullopt;
    }
    Display* Dpy = Conn.Dpy();
    // A value left from an earlier read must not pass for the new answer, so the property and both
    // answer fields are cleared before the request goes out.
    XDeleteProperty(Dpy, Owner.Get(), ReadProperty);
    Notified.reset();
    PropertyArrived = false;
    XConvertSelection(Dpy, Clipboard, ATarget, ReadProperty, Owner.Get(), CurrentTime);
    XFlush(Dpy);
    const auto Deadline = TClock::now() + std::chrono::milliseconds(AnswerWaitMs);
    // The target is compared because a late answer to an earlier request that timed out can still
    // arrive during this wait.
    if (!Conn.WaitUntil(
            Deadline, [&] { return Notified && Notified->target == ATarget; }, true)) {
      ATimedOut = true;
      return std::nullopt;
    }
    if (Notified->property == 0) return std::nullopt;
    TProperty Value = Conn.GetProperty(Owner.Get(), ReadProperty, static_cast<long>(MaxTargetBytes) + 4, true);
    if (!Value.Exists()) return std::nullopt;
    if (Value.Type == Conn.A("INCR")) return ReadIncrementally(ATimedOut);
    if (Value.Format != 8) return std::nullopt;  // atoms and numbers mean nothing to carry
    return TAnswer{Value.Type, std::move(Value.Bytes)};
  }

  std::optional<TAnswer> ReadIncrementally(bool& ATimedOut) {
    TAnswer Answer;
    // One deadline covers the whole transfer here; it is not renewed with each piece. The owner
    // writes the next piece only after the previous one was deleted.
    const auto Deadline = TClock::now() + std::chrono::milliseconds(IncrementalWaitMs);
    for (;;) {
      PropertyArrived = false;
      if (!Conn.WaitUntil(
              Deadline, [&] { return PropertyArrived; }, true)) {
        ATimedOut = true;
        return std::nullopt;
      }
      TProperty Piece = Conn.GetProperty(Owner.Get(), ReadProperty, static_cast<long>(MaxTargetBytes) + 4, true);
      // A late notice of a piece we already took: wait for the next one.
      if (!Piece.Exists()) continue;
      if (Piece.Format != 8) return std::nullopt;
      if (Piece.Bytes.empty()) break;
      Answer.Type = Piece.Type;
      // Exactly 32 MiB in total is accepted and one byte more is refused. ATimedOut stays false
      // then, so a snapshot goes on to the next target.
      if (Answer.Data.size() + Piece.Bytes.size() > MaxTargetBytes) {
        // Let the owner finish into the void: we asked and now refuse.
        return std::nullopt;
      }
      Answer.Data.insert(Answer.Data.end(), Piece.Bytes.begin(), Piece.Bytes.end());
    }
    return Answer;
  }

  std::optional<std::string> ReadText() {
    bool TimedOut = false;
    // The UTF-8 targets come first because STRING is Latin-1 and cannot hold every character. A
    // refusal leads to the next target, but a timeout ends the read, so that a hung owner costs
    // one wait and not three.
    for (const char* Target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
      auto Answer = Convert(Conn.A(Target), TimedOut);
      if (Answer) return std::string(Answer->Data.begin(), Answer->Data.end());
      if (TimedOut) return std::nullopt;
    }
    auto Answer = Convert(XA_STRING, TimedOut);
    if (Answer) return x11::Latin1ToUtf8(std::string(Answer->Data.begin(), Answer->Data.end()));
    return std::nullopt;
  }
};

TClipboard_X11::TClipboard_X11(x11::TX11Connection& AConnection) : FImpl(std::make_unique<TImpl>(AConnection)) {}

TClipboard_X11::~TClipboard_X11() = default;

std::optional<std::string> TClipboard_X11::ReadText() {
  if (!FImpl->Owning && FImpl->CurrentOwner() == 0) return std::nullopt;
  return FImpl->ReadText();
}

bool TClipboard_X11::WriteText(const std::string& AText, bool ATemporary) {
  x11::TX11Connection& C = FImpl->Conn;
  const std::vector<unsigned char> Bytes(AText.begin(), AText.end());
  // TEXT leaves the encoding to the owner, so its type names what is really sent. The other two
  // repeat the target as the type.
  std::vector<TImpl::TServed> Items{
      {C.A("UTF8_STRING"), C.A("UTF8_STRING"), Bytes},
      {C.A("text/plain;charset=utf-8"), C.A("text/plain;charset=utf-8"), Bytes},
      {C.A("TEXT"), C.A("UTF8_STRING"), Bytes},
  };
  FImpl->AddMarks(Items, ATemporary);
  return FImpl->Own(std::move(Items));
}

bool TClipboard_X11::WritePicture(const std::string& AFilePath, bool ATemporary) {
  // Decoded before we touch the clipboard: a bad file leaves it alone.
  auto Png = DecodePictureToPng(AFilePath);
  if (!Png) return false;
  x11::TX11Connection& C = FImpl->Conn;
  // Whatever format the file has, only PNG is offered.
  std::vector<TImpl::TServed> Items{{C.A("image/png"), C.A("image/png"), std::move(*Png)}};
  FImpl->AddMarks(Items, ATemporary);
  return FImpl->Own(std::move(Items));
}

// An empty list, or a single empty path in it, refuses the whole write before the clipboard is
// changed. AEffect travels only in the file managers' format; the plain address list cannot
// express it.
bool TClipboard_X11::WriteFileList(const std::vector<std::string>& AFilePaths, TDropEffect AEffect, bool ATemporary) {
  if (AFilePaths.empty()) return false;
  for (const auto& Path : AFilePaths)
    if (Path.empty()) return false;
  x11::TX11Connection& C = FImpl->Conn;
  const std::string Uris = UriList(AFilePaths, "\r\n", true);
  // File managers' own format: the action, then the addresses, and no line
  // break at the end (some readers take an empty last line for a file).
  const std::string Gnome =
      std::string(AEffect == TDropEffect::deMove ? "cut" : "copy") + "\n" + UriList(AFilePaths, "\n", false);
  std::vector<TImpl::TServed> Items{
      {C.A("text/uri-list"), C.A("text/uri-list"), {Uris.begin(), Uris.end()}},
      {C.A("x-special/gnome-copied-files"), C.A("x-special/gnome-copied-files"), {Gnome.begin(), Gnome.end()}},
  };
  FImpl->AddMarks(Items, ATemporary);
  return FImpl->Own(std::move(Items));
}

// An empty result and nullopt differ: empty means that nobody owns the clipboard, or that nothing
// could be carried, while nullopt means that the owner did not answer the question for its
// targets.
std::optional<TClipboardContent> TClipboard_X11::TakeSnapshot() {
  x11::TX11Connection& C = FImpl->Conn;
  TClipboardContent Content;
  auto ItemOf = [&](Atom ATarget, Atom AType, std::vector<unsigned char> AData) {
    std::string Format = C.AtomName(ATarget);
    // RestoreSnapshot takes this name apart again. TEXT answered as UTF8_STRING becomes
    // "TEXT\nUTF8_STRING", while image/png answered as image/png stays "image/png".
    if (AType != ATarget) Format += TypeSeparator + C.AtomName(AType);
    return TClipboardItem{Format, std::vector<std::uint8_t>(AData.begin(), AData.end())};
  };
  if (FImpl->Owning) {
    // Marks added by AddMarks are in Served too, so temporary content is still marked after it is
    // restored.
    for (const auto& Item : FImpl->Served) Content.push_back(ItemOf(Item.Target, Item.Type, Item.Data));
    return Content;
  }
  if (FImpl->CurrentOwner() == 0) return Content;  // an empty clipboard

  bool TimedOut = false;
  std::vector<Atom> Targets;
  {
    // TARGETS answers with atoms (format 32), which Convert does not carry.
    Display* Dpy = C.Dpy();
    XDeleteProperty(Dpy, FImpl->Owner.Get(), FImpl->ReadProperty);
    FImpl->Notified.reset();
    XConvertSelection(Dpy, FImpl->Clipboard, C.A("TARGETS"), FImpl->ReadProperty, FImpl->Owner.Get(), CurrentTime);
    XFlush(Dpy);
    const auto Deadline = TClock::now() + std::chrono::milliseconds(AnswerWaitMs);
    if (C.WaitUntil(
            Deadline, [&] { return FImpl->Notified && FImpl->Notified->target == C.A("TARGETS"); }, true) &&
        FImpl->Notified->property != 0) {
      const TProperty List = C.GetProperty(FImpl->Owner.Get(), FImpl->ReadProperty, 64 * 1024, true);
      if (List.Format == 32)
        for (unsigned long A : List.Longs) Targets.push_back(static_cast<Atom>(A));
    } else if (!FImpl->Notified) {
      return std::nullopt;  // the owner does not answer at all
    }
  }
  // An owner that refused TARGETS, or gave no usable list, may still have text, so the two common
  // text targets are tried.
  if (Targets.empty()) Targets = {C.A("UTF8_STRING"), XA_STRING};
  for (const Atom Target : Targets) {
    const std::string Name = C.AtomName(Target);
    if (Name.empty() || std::find_if(std::begin(NotContent), std::end(NotContent),
                                     [&](const char* N) { return Name == N; }) != std::end(NotContent))
      continue;
    // An owner may list a target twice. The separator is part of the compared prefix, so that
    // "text/plain" is not taken as present because of "text/plain;charset=utf-8".
    if (std::any_of(Content.begin(), Content.end(), [&](const TClipboardItem& I) {
          return I.Format == Name || I.Format.rfind(Name + TypeSeparator, 0) == 0;
        }))
      continue;
    auto Answer = FImpl->Convert(Target, TimedOut);
    // What was read before the timeout is kept and returned.
    if (TimedOut) break;  // a hung owner gets no more of our time
    if (Answer) Content.push_back(ItemOf(Target, Answer->Type, std::move(Answer->Data)));
  }
  return Content;
}

bool TClipboard_X11::RestoreSnapshot(const TClipboardContent& AContent) {
  if (AContent.empty()) {
    // The clipboard was empty before: it is again.
    FImpl->Disown();
    return true;
  }
  x11::TX11Connection& C = FImpl->Conn;
  std::vector<TImpl::TServed> Items;
  for (const auto& Item : AContent) {
    // Without a separator the whole name is both target and type: "image/png" gives image/png
    // twice, and "TEXT\nUTF8_STRING" gives target TEXT with type UTF8_STRING. Items with an empty
    // half are left out.
    const auto Separator = Item.Format.find(TypeSeparator);
    const std::string Target = Item.Format.substr(0, Separator);
    const std::string Type = Separator == std::string::npos ? Target : Item.Format.substr(Separator + 1);
    if (Target.empty() || Type.empty()) continue;
    Items.push_back({C.A(Target.c_str()), C.A(Type.c_str()), {Item.Data.begin(), Item.Data.end()}});
  }
  // From here on we serve the restored data ourselves; the program it came from does not become
  // the owner again.
  return FImpl->Own(std::move(Items));
}

std::uint64_t TClipboard_X11::SequenceNumber() {
  // Every change of owner the server made so far reaches us first.
  XSync(FImpl->Conn.Dpy(), False);
  FImpl->Conn.DispatchPending();
  // After the pending events LastOwner normally matches the server. A difference is a change that
  // no event has accounted for, as happens without XFixes, and it is counted once by storing the
  // new owner.
  const Window Owner = FImpl->CurrentOwner();
  if (Owner != FImpl->LastOwner) {
    ++FImpl->Sequence;
    FImpl->LastOwner = Owner;
  }
  return FImpl->Sequence;
}
