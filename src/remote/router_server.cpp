#include "remote/router_server.h"

#include <cstdint>
#include <cstdio>

#include "domain/texts.h"
#include "link/switch_link.h"
#include "ports/system.h"

namespace selvix::remote {

namespace {

Channel ChannelOfOutput(int output) { return output == 0 ? Channel::A : Channel::B; }

std::string Indexed(int index, std::string_view text) {
  return std::to_string(index) + " " + std::string(text);
}

}  // namespace

std::string UniqueIdOf(std::string_view machineIdentity) {
  // FNV-1a, 64 bits, of which the low 48 are shown.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : machineIdentity) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  char text[13];
  std::snprintf(text, sizeof text, "%012llX",
                static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
  return text;
}

RouterServer::~RouterServer() {
  if (started_) switching_.Detach(*this);
}

void RouterServer::Start() {
  if (started_) return;
  started_ = true;
  names_.Load();
  for (int output = 0; output < kOutputs; ++output) {
    sentRouting_[static_cast<std::size_t>(output)] = RoutedInput(ChannelOfOutput(output));
  }
  sentPresent_ = link_.DeviceReady();
  switching_.Attach(*this);
}

ServerStatus RouterServer::ListenAs(const RemoteSettings& settings,
                                    const RouterPresence& presence) {
  if (settings.on && uniqueId_.empty()) uniqueId_ = UniqueIdOf(system_.MachineIdentity());
  const bool renamed = presence.name != presence_.name;
  presence_ = presence;
  // The network forgets the old listener before it goes (not when only the
  // allowed clients change: the listener stays).
  if (settings.on != listening_.on || settings.port != listening_.port ||
      settings.everyAddress != listening_.everyAddress) {
    announcement_.Withdraw();
  }
  const ListenResult result =
      clients_.Listen(settings.on, settings.port, settings.everyAddress, settings.clients);
  listening_ = settings;
  listeningNow_ = settings.on && result.listening;
  // The clients a listener kept hear the new name.
  if (renamed) clients_.Broadcast(WholeBlock(kDevice));
  Reannounce();
  return {result.listening, result.reason};
}

void RouterServer::PresentAs(const RouterPresence& presence) {
  const bool renamed = presence.name != presence_.name;
  presence_ = presence;
  if (renamed) clients_.Broadcast(WholeBlock(kDevice));
  Reannounce();
}

void RouterServer::Reannounce() {
  if (!listeningNow_ || !listening_.everyAddress || !presence_.announce) {
    announcement_.Update(std::nullopt);
  } else {
    announcement_.Update(RouterRecord(presence_.name, listening_.port, uniqueId_));
  }
}

// ---- What the clients see ----

int RouterServer::RoutedInput(Channel channel) const {
  const std::int32_t lit = switching_.Look(channel).lit;
  return lit ? lit - 1 : kDisconnectedInput;
}

std::string RouterServer::Label(std::string_view header, int index) const {
  return Indexed(index, header == kInputLabels ? names_.InputName(index + 1)
                                               : names_.ChannelName(ChannelOfOutput(index)));
}

std::string RouterServer::WholeBlock(std::string_view header) const {
  std::vector<std::string> lines;
  if (header == kPreamble) {
    lines = {"Version: " + std::string(kProtocolVersion)};
  } else if (header == kDevice) {
    lines = {std::string("Device present: ") + (link_.DeviceReady() ? "true" : "false"),
             std::string("Model name: ") + texts::kRouterModelName,
             "Friendly name: " + presence_.name,
             "Unique ID: " + uniqueId_,
             "Video inputs: " + std::to_string(kInputs),
             "Video processing units: 0",
             "Video outputs: " + std::to_string(kOutputs),
             "Video monitoring outputs: 0",
             "Serial ports: 0"};
  } else if (header == kInputLabels || header == kOutputLabels) {
    const int count = header == kInputLabels ? kInputs : kOutputs;
    for (int index = 0; index < count; ++index) lines.push_back(Label(header, index));
  } else if (header == kLocks) {
    for (int output = 0; output < kOutputs; ++output) lines.push_back(Indexed(output, "U"));
  } else if (header == kRouting) {
    for (int output = 0; output < kOutputs; ++output) {
      lines.push_back(Indexed(output, std::to_string(RoutedInput(ChannelOfOutput(output)))));
    }
  } else if (header == kConfiguration) {
    lines = {"Take Mode: false"};
  } else if (header != kEndPrelude) {
    return {};
  }
  return Format(header, lines);
}

std::string RouterServer::State() const {
  std::string text;
  for (std::string_view header :
       {kDevice, kInputLabels, kOutputLabels, kLocks, kRouting, kConfiguration, kEndPrelude}) {
    text += WholeBlock(header);
  }
  return text;
}

// ---- Connections ----

std::string RouterServer::Welcome() {
  if (!handling_) {
    // The others hear first what they have not heard yet; the newcomer
    // starts from the state as it is.
    PublishPresence();
    PublishRouting();
  }
  return WholeBlock(kPreamble) + State();
}

// ---- Requests ----

void RouterServer::Handle(ClientId client, const Block& block) {
  const std::string_view header = block.header;
  if (block.lines.empty()) {
    if (header == kPing) {
      clients_.Send(client, Reply(kAck));
      return;
    }
    const std::string whole = header == kEndPrelude ? std::string() : WholeBlock(header);
    if (whole.empty()) {
      clients_.Send(client, Reply(kNak));
      return;
    }
    clients_.Send(client, Reply(kAck));
    clients_.Send(client, whole);
    return;
  }
  if (header == kRouting) {
    HandleRouting(client, block.lines);
  } else if (header == kInputLabels) {
    HandleLabels(client, block, kInputs);
  } else if (header == kOutputLabels) {
    HandleLabels(client, block, kOutputs);
  } else {
    clients_.Send(client, Reply(kNak));  // locks, read-only blocks, unknown blocks
  }
}

void RouterServer::HandleRouting(ClientId client, const std::vector<std::string>& lines) {
  std::vector<std::pair<int, int>> routes;
  for (const std::string& line : lines) {
    int output = 0;
    int input = 0;
    std::string_view rest;
    if (!SplitIndexed(line, output, rest) || !ParseIndex(rest, input) || output >= kOutputs ||
        input >= kInputs) {
      clients_.Send(client, Reply(kNak));
      return;
    }
    routes.emplace_back(output, input);
  }
  clients_.Send(client, Reply(kAck));
  std::array<bool, kOutputs> requested{};
  std::vector<ChannelOrder> orders;
  for (const auto& [output, input] : routes) {
    requested[static_cast<std::size_t>(output)] = true;
    const Channel channel = ChannelOfOutput(output);
    orders.push_back(input == kDisconnectedInput
                         ? ChannelOrder{channel, ChannelAction::Disconnect, 0}
                         : ChannelOrder{channel, ChannelAction::Route, input + 1});
  }
  handling_ = true;
  switching_.Carry(orders, Origin::Elsewhere);
  handling_ = false;
  PublishPresence();
  PublishRouting(requested);
}

void RouterServer::HandleLabels(ClientId client, const Block& block, int count) {
  std::vector<std::pair<int, std::string>> labels;
  for (const std::string& line : block.lines) {
    int index = 0;
    std::string_view rest;
    if (!SplitIndexed(line, index, rest) || index >= count || !IsValidName(rest)) {
      clients_.Send(client, Reply(kNak));
      return;
    }
    labels.emplace_back(index, std::string(rest));
  }
  clients_.Send(client, Reply(kAck));
  std::vector<std::string> update;
  for (const auto& [index, label] : labels) {
    if (count == kInputs) {
      names_.SetInputName(index + 1, label);
    } else {
      names_.SetChannelName(ChannelOfOutput(index), label);
    }
    update.push_back(Label(block.header, index));
  }
  clients_.Broadcast(Format(block.header, update));
}

void RouterServer::RenameInput(int input, const std::string& name) {
  if (input < 1 || input > kInputs || !IsValidName(name)) return;
  names_.SetInputName(input, name);
  clients_.Broadcast(Format(kInputLabels, {Label(kInputLabels, input - 1)}));
}

// ---- Changes from anywhere ----

void RouterServer::PublishRouting(std::array<bool, kOutputs> requested) {
  std::vector<std::string> lines;
  for (int output = 0; output < kOutputs; ++output) {
    const auto at = static_cast<std::size_t>(output);
    const int input = RoutedInput(ChannelOfOutput(output));
    if (input == sentRouting_[at] && !requested[at]) continue;
    sentRouting_[at] = input;
    lines.push_back(Indexed(output, std::to_string(input)));
  }
  if (!lines.empty()) clients_.Broadcast(Format(kRouting, lines));
}

void RouterServer::PublishPresence() {
  const bool present = link_.DeviceReady();
  if (present == sentPresent_) return;
  sentPresent_ = present;
  if (!present) {
    clients_.Broadcast(WholeBlock(kDevice));
    return;
  }
  for (int output = 0; output < kOutputs; ++output) {
    sentRouting_[static_cast<std::size_t>(output)] = RoutedInput(ChannelOfOutput(output));
  }
  clients_.Broadcast(State());
}

void RouterServer::ChannelsChanged() {
  if (handling_) return;  // published once the request is done
  PublishPresence();
  PublishRouting();
}

void RouterServer::LinkDropped() {
  if (!handling_) PublishPresence();
}

void RouterServer::LinkChecked() {
  if (!handling_) PublishPresence();
}

}  // namespace selvix::remote
