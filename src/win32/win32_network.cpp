#include "win32/win32_network.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "win32/messages.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"selvix.network";
constexpr std::size_t kReadChunk = 4096;
// What the system holds for a client beyond the program's own queue: with
// the queue's bound, all a client that never reads can cost.
constexpr int kSendBuffer = 64 * 1024;

// The system's text for a Winsock error, without its line break.
std::string ErrorText(int error) {
  wchar_t text[256] = L"";
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(error), 0, text,
                                      static_cast<DWORD>(std::size(text)), nullptr);
  // FormatMessageW returns 0 when it has no text, which leaves the reason empty; error 10048 would
  // then read "Winsock (10048)".
  std::wstring reason(text, length);
  while (!reason.empty() && reason.back() <= L' ') reason.pop_back();
  const std::string code = " (" + std::to_string(error) + ")";
  return reason.empty() ? "Winsock" + code : Utf8(reason) + code;
}

// Network byte order without calling into ws2_32 for it.
u_short NetworkOrder(std::uint16_t port) {
  // Swaps the two bytes: port 8080 is 0x1F90 and becomes 0x901F, which a little-endian machine
  // stores as 1F 90, the order the network wants.
  return static_cast<u_short>(((port & 0xFF) << 8) | (port >> 8));
}

}  // namespace

Win32Network::~Win32Network() {
  StopListening();
  if (Handle()) DestroyWindow(Handle());
  if (winsockStarted_) WSACleanup();
}

bool Win32Network::Prepare(std::string& reason) {
  if (!winsockStarted_) {
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) {
      reason = ErrorText(error);
      return false;
    }
    winsockStarted_ = true;
  }
  if (!Handle() && !CreateWindowOf({.name = kClassName}, GetModuleHandleW(nullptr), 0, L"", 0,
                                   {}, HWND_MESSAGE, nullptr)) {
    reason = ErrorText(static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

ListenResult Win32Network::Listen(std::uint16_t port, bool everyAddress, NetworkEvents& events) {
  StopListening();
  ListenResult result;
  if (!Prepare(result.reason)) return result;

  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    result.reason = ErrorText(WSAGetLastError());
    return result;
  }
  // No other program may bind the same port over this one.
  BOOL exclusive = TRUE;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = NetworkOrder(port);
  // Every address, or 127.0.0.1 (bytes 7F 00 00 01 in memory).
  address.sin_addr.s_addr = everyAddress ? 0 : 0x0100007Fu;
  if (setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive) == SOCKET_ERROR ||
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(listener, SOMAXCONN) == SOCKET_ERROR ||
      WSAAsyncSelect(listener, Handle(), kSocketMessage, FD_ACCEPT) == SOCKET_ERROR) {
    result.reason = ErrorText(WSAGetLastError());
    closesocket(listener);
    return result;
  }
  listener_ = listener;
  events_ = &events;
  result.listening = true;
  return result;
}

void Win32Network::StopListening() {
  for (const auto& [client, socket] : clients_) Shut(socket);
  clients_.clear();
  ids_.clear();
  if (listener_ != INVALID_SOCKET) Shut(listener_);
  listener_ = INVALID_SOCKET;
  events_ = nullptr;
}

// May take fewer bytes than given; the caller keeps the rest. A result of 0 for a full socket
// means waiting for Writable, and kWriteBroken means an unknown client or a failed send. The
// client stays registered even then.
std::size_t Win32Network::Write(ClientId client, std::string_view bytes) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return kWriteBroken;
  const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
  const int sent = send(found->second, bytes.data(), length, 0);
  if (sent != SOCKET_ERROR) return static_cast<std::size_t>(sent);
  // FD_WRITE follows once the socket takes more.
  return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : kWriteBroken;
}

void Win32Network::Close(ClientId client) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  Shut(found->second);
  Forget(client);
}

void Win32Network::Shut(SOCKET socket) {
  // No event of this socket is posted from now on; one already posted finds
  // its handle unknown, or taken by a newer connection (see OnSocketEvent).
  WSAAsyncSelect(socket, Handle(), 0, 0);
  closesocket(socket);
}

// Leaves the socket itself to the caller. The handle is read from the first map's entry, so that
// entry is erased last.
void Win32Network::Forget(ClientId client) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  ids_.erase(found->second);
  clients_.erase(found);
}

LRESULT Win32Network::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSocketMessage) return DefWindowProcW(Handle(), message, wParam, lParam);
  OnSocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam));
  return 0;
}

LRESULT Win32Network::OnFailure(UINT, const char* what) {
  failed_(what);
  return 0;
}

void Win32Network::OnSocketEvent(SOCKET socket, WORD event) {
  if (!events_) return;
  if (socket == listener_) {
    if (event == FD_ACCEPT) OnAccept();
    return;
  }
  // A message may still come for a socket closed since it was posted, and
  // the system may have given its handle to a newer connection since: each
  // event is taken as a hint to look at the socket the handle names now. A
  // stale read finds nothing to read, a stale write costs a flush, and a
  // stale close finds the connection open.
  const auto found = ids_.find(socket);
  if (found == ids_.end()) return;
  const ClientId client = found->second;
  switch (event) {
    case FD_READ:
      OnRead(client, socket);
      break;
    case FD_WRITE:
      events_->Writable(client);
      break;
    case FD_CLOSE:
      // What the peer sent before it closed is read first; the end of the
      // stream (or the error) then closes it.
      while (OnRead(client, socket)) {
      }
      break;
    default:
      break;
  }
}

void Win32Network::OnAccept() {
  sockaddr_in address = {};
  int addressSize = sizeof address;
  const SOCKET socket = accept(listener_, reinterpret_cast<sockaddr*>(&address), &addressSize);
  if (socket == INVALID_SOCKET) return;
  // The peer's address only from a whole IPv4 address the system filled in.
  std::optional<Ipv4Address> peer;
  if (addressSize == static_cast<int>(sizeof address) && address.sin_family == AF_INET) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    peer = Ipv4Address{(std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                       (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]}};
  }
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&kSendBuffer),
             sizeof kSendBuffer);
  // Each answer leaves at once, not once the client has acknowledged the
  // one before (which a client may delay by 40 to 200 ms).
  const BOOL noDelay = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
             sizeof noDelay);
  if (WSAAsyncSelect(socket, Handle(), kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE) ==
      SOCKET_ERROR) {
    Shut(socket);
    return;
  }
  // Numbers are never handed out again (2^32 connections in one run).
  const ClientId client = next_++;
  clients_[client] = socket;
  ids_[socket] = client;
  // Refused: closed at once, before anything is read from it; an event
  // already posted for it finds its handle unknown.
  if (!events_->Accepted(client, peer)) Close(client);
}

bool Win32Network::OnRead(ClientId client, SOCKET socket) {
  char buffer[kReadChunk];
  const int received = recv(socket, buffer, static_cast<int>(sizeof buffer), 0);
  if (received > 0) {
    events_->Received(client, std::string_view(buffer, static_cast<std::size_t>(received)));
    // The program may have closed it, or stopped listening.
    return events_ && clients_.count(client);
  }
  if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return false;
  // Closed by the peer, or broken.
  Shut(socket);
  Forget(client);
  events_->Closed(client);
  return false;
}

}  // namespace selvix::win32
