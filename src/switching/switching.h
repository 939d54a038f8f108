// Channel switching: the one state of both channels (each channel's code and
// the look it shows), the two switching options, and the rules by which
// every change reaches the switch (together mode, blanking).
//
// Every way in (a click, a key, the menu, a router client, the command line,
// a hotkey, the tray) calls one of this class's operations. An operation
// decides the new state at once, from the state as it stands, and every
// observer hears of it at once; the change itself (the writes to the switch,
// with the pause of a blanking between them) is carried out in its turn. A
// change that comes while another is under way waits and is carried out
// after it, in the order changes came; while it waits, a newer change of the
// same channels (or of more) replaces it, so that at most three wait,
// however fast they come.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/vocabulary.h"

namespace selvix {

class Dialogs;
class PauseTimer;
class SwitchLink;
class System;

inline constexpr unsigned kBlankingPauseMs = 500;

// Where a change comes from, which decides how a trouble of its writes is
// told: the window's own controls see a box once the change is done; every
// other way in sees none, a failed write dropping the link as a pulled
// cable does.
enum class Origin { Window, Elsewhere };

class SwitchingObserver {
 public:
  // The channels' state changed (codes or looks); the switch follows in
  // its turn.
  virtual void ChannelsChanged() = 0;
  // A write of a change failed and the link went down.
  virtual void LinkDropped() {}

 protected:
  ~SwitchingObserver() = default;
};

class Switching {
 public:
  Switching(SwitchLink& link, System& system, Dialogs& dialogs, PauseTimer& timer)
      : link_(link), system_(system), dialogs_(dialogs), timer_(timer) {}

  // Channel state codes (domain/channel_code.h).
  std::int32_t Code(Channel channel) const { return channel == Channel::A ? StanA : StanB; }
  // The switching options, 0 or 1; only exactly 1 counts as on.
  std::uint8_t Flag(Option option) const {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  bool IsOn(Option option) const { return Flag(option) == 1; }
  void SetOption(Option option, bool on) { FlagOf(option) = on ? 1 : 0; }

  // What the channel shows: the disconnected look it was given, or its
  // connected input lit. The disconnect toggle goes by the look, which
  // follows the code for every code the program makes itself.
  ChannelLook Look(Channel channel) const;
  bool ShownDisconnected(Channel channel) const { return shownDisconnected_[Index(channel)]; }

  // Selects input n on `channel`, keeping its connected or disconnected state;
  // in together mode the other channel follows; with blanking a connected
  // selecting channel is first sent disconnected and connected 500 ms later.
  void SetChannel(Channel channel, std::int32_t n, Origin origin = Origin::Window);
  void SetChannelA(std::int32_t n) { SetChannel(Channel::A, n); }
  void SetChannelB(std::int32_t n) { SetChannel(Channel::B, n); }

  // A click on input n of the channel: selects it, unless the channel is not
  // connected, where a click changes nothing.
  void Click(Channel channel, std::int32_t n);
  // The disconnect toggle: goes by the look, which it turns; the code then
  // gains or loses its 10 and the channel is set on its input as a
  // selection is. A code that does not fit the look (10, or a stored code
  // below 1) turns the look alone.
  void ToggleDisconnect(Channel channel, Origin origin = Origin::Window);

  // A routing: one order per named channel. One order is carried out as the
  // window's controls do it (routing connects the channel and selects the
  // input with the options applied; disconnecting or reconnecting toggles
  // a channel not already so). Orders for both channels are one change:
  // each channel as named, together mode not applied, and with blanking one
  // first write in which every channel that ends connected is sent
  // disconnected on its new input, one pause and one final write. Within
  // such a change, a disconnect that names an input (a preset's recall)
  // leaves its channel disconnected on that input.
  void Carry(std::span<const ChannelOrder> orders, Origin origin);
  // Input n (1-4) routed to the channel, which is connected, the options
  // applied as a click applies them: a routing's one order, a hotkey, the
  // tray.
  void Route(Channel channel, std::int32_t n, Origin origin);

  // The start-up's load: the stored code put in place as it is, then the
  // channel set on its input.
  void Load(Channel channel, std::int32_t storedCode);

  // While one lives, each change is carried out at once, its pause a
  // blocking sleep: for the start-up's load and a command run alone, when
  // nothing else can come in meanwhile.
  class BlockingPauses {
   public:
    explicit BlockingPauses(Switching& switching)
        : switching_(switching), was_(switching.pausesBlock_) {
      switching_.pausesBlock_ = true;
    }
    ~BlockingPauses() { switching_.pausesBlock_ = was_; }
    BlockingPauses(const BlockingPauses&) = delete;
    BlockingPauses& operator=(const BlockingPauses&) = delete;

   private:
    Switching& switching_;
    bool was_;
  };
  // A change is under way or waiting.
  bool Busy() const { return current_.has_value(); }
  // The pause timer has run out: the change under way is finished and the
  // next one begins.
  void PauseElapsed();
  // The run ends: the change under way and those waiting make their final
  // writes at once, so that the switch is never left blanked.
  void Settle();

  // The switch may have gone or come back (Windows told of a device
  // change): a ready link sends the switch the byte it should have now,
  // which also tells whether it is still there; a link that is not ready
  // (the switch was missing, or pulled out) is opened again, silently, and
  // gets that byte. True when the switch did not answer that reopen and is
  // not the service tool's: one more try a little later is worth it.
  bool CheckSwitch();
  // Windows has resumed from sleep, across which it does not tell of a
  // switch whose power went: a ready link sends the byte again, and a write
  // that fails drops the link as a pulled cable does.
  void RemindSwitch();

  void Attach(SwitchingObserver& observer) { observers_.push_back(&observer); }
  void Detach(SwitchingObserver& observer);

 private:
  friend struct SwitchingTestAccess;  // the unit tests' set-up

  // One change: the channels it names, their codes at its end, and whether
  // it blanks first.
  struct Change {
    std::array<bool, 2> named{};
    std::array<std::int32_t, 2> codes{};
    bool blank = false;
    Origin origin = Origin::Window;
  };

  static std::size_t Index(Channel channel) { return static_cast<std::size_t>(channel); }
  std::int32_t& CodeOf(Channel channel) { return channel == Channel::A ? StanA : StanB; }
  std::uint8_t& FlagOf(Option option) {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  // SetChannel's rules on the codes; the change they make.
  Change Select(Channel channel, std::int32_t n, Origin origin);
  // The toggle's rule on the look and the code; the change it makes, if any.
  std::optional<Change> Toggle(Channel channel, Origin origin);
  // One channel's order within a change of both.
  void Order(const ChannelOrder& order);

  // A change decided: the observers hear of it, and it is carried out or
  // waits its turn.
  void Submit(const Change& change);
  void Proceed(bool paused);
  // The change after the one under way, if any, is under way now.
  void Next();
  // The codes the change sends, blanked or final: its named channels as
  // it says, the others as the switch has them.
  void Write(const Change& change, bool blanked);
  void Notify();

  SwitchLink& link_;
  System& system_;
  Dialogs& dialogs_;
  PauseTimer& timer_;
  std::vector<SwitchingObserver*> observers_;

  // Both 1 (input 1, connected) at the start; both options off.
  std::int32_t StanA = 1;
  std::int32_t StanB = 1;
  std::uint8_t BlankingOn = 0;
  std::uint8_t TogetherOn = 0;
  std::array<bool, 2> shownDisconnected_{};  // by channel

  // What the switch was last set to by a change's final write, and by its
  // last write of any kind (blanked, in a change's pause).
  std::array<std::int32_t, 2> sent_{1, 1};
  std::array<std::int32_t, 2> onSwitch_{1, 1};
  std::optional<Change> current_;  // under way: blanked, in its pause
  std::deque<Change> waiting_;
  bool pausesBlock_ = false;
};

}  // namespace selvix
