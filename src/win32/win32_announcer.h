// The router's announcement through the system's own DNS-SD responder:
// dnsapi.dll's DnsServiceRegister and DnsServiceDeRegister (Windows 10
// version 1903 and later), looked up at run time, as 32-bit import libraries
// lack them and older systems do not have them. dnsapi.dll is loaded from the
// system folder only, at the first question whether the system can announce.
//
// Both calls complete on a thread of the system's: the completion only
// posts a message to a message-only window of this class, and everything
// else happens on the user-interface thread. A registration lives until its
// last call has completed; one withdrawn while it is still being registered
// is deregistered once its registration completes. At the end those still
// under way are left allocated, since a completion may still come.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <windns.h>

#include <functional>
#include <set>

#include "ports/announcer.h"
#include "win32/window_class.h"

namespace selvix::win32 {

class Win32Announcer final : public Announcer, private Window {
 public:
  Win32Announcer() = default;
  ~Win32Announcer() override;
  Win32Announcer(const Win32Announcer&) = delete;
  Win32Announcer& operator=(const Win32Announcer&) = delete;

  // Told, on the user-interface thread, when the system refuses the
  // announcement under way once its registration completes.
  void OnRefused(std::function<void()> refused) { refused_ = std::move(refused); }

  bool CanAnnounce() override;
  bool Announce(const ServiceRecord& record) override;
  void Withdraw() override;

 private:
  struct Registration;
  struct Calls {
    decltype(&DnsServiceConstructInstance) construct = nullptr;
    decltype(&DnsServiceFreeInstance) free = nullptr;
    decltype(&DnsServiceRegister) registerService = nullptr;
    decltype(&DnsServiceDeRegister) deregister = nullptr;
    decltype(&DnsServiceRegisterCancel) cancel = nullptr;
  };

  // On the responder's thread: hands the completion to the window's thread.
  static VOID WINAPI RegistrationCompleted(DWORD status, PVOID context,
                                           PDNS_SERVICE_INSTANCE instance);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;
  void Completed(Registration* registration, DWORD status);
  void Deregister(Registration* registration);
  void Forget(Registration* registration);

  std::function<void()> refused_;
  bool looked_ = false;
  bool available_ = false;
  Calls calls_;
  Registration* current_ = nullptr;
  // Every registration with a call under way or announced.
  std::set<Registration*> live_;
};

}  // namespace selvix::win32
