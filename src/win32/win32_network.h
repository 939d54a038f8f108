// The router-control server's sockets: Winsock, non-blocking, each socket's
// events delivered by WSAAsyncSelect as messages to a message-only window of
// this class's own, on the user-interface thread. Nothing is loaded or
// created until the first Listen: ws2_32.dll is delay-loaded, so a run that
// never listens never loads it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "ports/network.h"
#include "win32/window_class.h"

namespace selvix::win32 {

class Win32Network final : public Network, private Window {
 public:
  // `failed` shows a failure that escaped the program while it handled a
  // socket's event.
  explicit Win32Network(std::function<void(const char*)> failed) : failed_(std::move(failed)) {}
  ~Win32Network() override;
  Win32Network(const Win32Network&) = delete;
  Win32Network& operator=(const Win32Network&) = delete;

  ListenResult Listen(std::uint16_t port, bool everyAddress, NetworkEvents& events) override;
  void StopListening() override;
  std::size_t Write(ClientId client, std::string_view bytes) override;
  void Close(ClientId client) override;

 private:
  // Window: a failure that escaped the handling of a socket's event goes to
  // `failed`.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;
  void OnSocketEvent(SOCKET socket, WORD event);
  void OnAccept();
  // Reads what has come; false when the connection is gone.
  bool OnRead(ClientId client, SOCKET socket);
  void Forget(ClientId client);
  // Stops the socket's events and closes it.
  void Shut(SOCKET socket);
  bool Prepare(std::string& reason);

  std::function<void(const char*)> failed_;
  bool winsockStarted_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  NetworkEvents* events_ = nullptr;
  std::map<ClientId, SOCKET> clients_;
  std::map<SOCKET, ClientId> ids_;
  ClientId next_ = 1;
};

}  // namespace selvix::win32
