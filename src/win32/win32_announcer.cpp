#include "win32/win32_announcer.h"

#include <string>
#include <vector>

#include "proc_address.h"
#include "win32/dll_search.h"
#include "win32/messages.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"selvix.announcer";
// DnsServiceRegister's and DnsServiceDeRegister's answer for a call that
// goes on and completes through the callback.
constexpr DWORD kRequestPending = 9506;  // DNS_REQUEST_PENDING

// This computer's name on the local network: its DNS host name under .local.
std::wstring HostName() {
  wchar_t name[256] = L"";
  DWORD size = static_cast<DWORD>(std::size(name));
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return L"";
  return std::wstring(name, size) + L".local";
}

}  // namespace

struct Win32Announcer::Registration {
  enum class Stage { Registering, Registered, Deregistering };

  // Read by the callback's thread; set before the first call, never changed.
  HWND window = nullptr;
  decltype(&DnsServiceFreeInstance) freeInstance = nullptr;

  DNS_SERVICE_REGISTER_REQUEST request = {};
  DNS_SERVICE_CANCEL cancel = {};
  PDNS_SERVICE_INSTANCE instance = nullptr;
  Stage stage = Stage::Registering;
  bool withdrawn = false;  // deregistered once its registration completes
};

VOID WINAPI Win32Announcer::RegistrationCompleted(DWORD status, PVOID context,
                                                  PDNS_SERVICE_INSTANCE instance) {
  const auto* registration = static_cast<const Registration*>(context);
  if (instance) registration->freeInstance(instance);
  PostMessageW(registration->window, kAnnouncementMessage, status,
               reinterpret_cast<LPARAM>(context));
}

Win32Announcer::~Win32Announcer() {
  Withdraw();
  // What is still being registered is cancelled; the process's end ends the
  // rest. Their memory stays: a completion may still come.
  for (Registration* registration : live_) {
    if (registration->stage == Registration::Stage::Registering) {
      calls_.cancel(&registration->cancel);
    }
  }
  if (Handle()) DestroyWindow(Handle());
}

bool Win32Announcer::CanAnnounce() {
  if (!looked_) {
    looked_ = true;
    const HMODULE dnsapi = LoadDllFrom(L"dnsapi.dll", DllFolders::System);
    available_ = dnsapi &&
                 TakeProcAddress(dnsapi, "DnsServiceConstructInstance", calls_.construct) &&
                 TakeProcAddress(dnsapi, "DnsServiceFreeInstance", calls_.free) &&
                 TakeProcAddress(dnsapi, "DnsServiceRegister", calls_.registerService) &&
                 TakeProcAddress(dnsapi, "DnsServiceDeRegister", calls_.deregister) &&
                 TakeProcAddress(dnsapi, "DnsServiceRegisterCancel", calls_.cancel);
  }
  return available_;
}

bool Win32Announcer::Announce(const ServiceRecord& record) {
  Withdraw();
  if (!CanAnnounce()) return false;
  if (!Handle() && !CreateWindowOf({.name = kClassName}, GetModuleHandleW(nullptr), 0, L"", 0, {},
                                   HWND_MESSAGE, nullptr)) {
    return false;
  }
  const std::wstring instance = Wide(record.instance);
  const std::wstring host = HostName();
  std::vector<std::wstring> keys;
  std::vector<std::wstring> values;
  for (const auto& [key, value] : record.text) {
    keys.push_back(Wide(key));
    values.push_back(Wide(value));
  }
  std::vector<PCWSTR> keyTexts;
  std::vector<PCWSTR> valueTexts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keyTexts.push_back(keys[i].c_str());
    valueTexts.push_back(values[i].c_str());
  }
  auto* registration = new Registration;
  registration->window = Handle();
  registration->freeInstance = calls_.free;
  registration->instance = calls_.construct(
      instance.c_str(), host.c_str(), nullptr, nullptr, record.port, 0, 0,
      static_cast<DWORD>(keyTexts.size()), keyTexts.data(), valueTexts.data());
  if (!registration->instance) {
    delete registration;
    return false;
  }
  DNS_SERVICE_REGISTER_REQUEST& request = registration->request;
  request.Version = DNS_QUERY_REQUEST_VERSION1;
  request.InterfaceIndex = 0;  // every interface
  request.pServiceInstance = registration->instance;
  request.pRegisterCompletionCallback = RegistrationCompleted;
  request.pQueryContext = registration;
  request.hCredentials = nullptr;
  request.unicastEnabled = FALSE;
  live_.insert(registration);
  if (calls_.registerService(&request, &registration->cancel) != kRequestPending) {
    Forget(registration);
    return false;
  }
  current_ = registration;
  return true;
}

void Win32Announcer::Withdraw() {
  Registration* registration = current_;
  if (!registration) return;
  current_ = nullptr;
  registration->withdrawn = true;
  if (registration->stage == Registration::Stage::Registered) Deregister(registration);
}

void Win32Announcer::Deregister(Registration* registration) {
  registration->stage = Registration::Stage::Deregistering;
  if (calls_.deregister(&registration->request, nullptr) != kRequestPending) Forget(registration);
}

void Win32Announcer::Completed(Registration* registration, DWORD status) {
  switch (registration->stage) {
    case Registration::Stage::Registering:
      if (status != ERROR_SUCCESS) {
        // Refused: nothing is announced, nothing to withdraw.
        const bool announced = current_ == registration;
        if (announced) current_ = nullptr;
        Forget(registration);
        if (announced && refused_) refused_();
        return;
      }
      registration->stage = Registration::Stage::Registered;
      if (registration->withdrawn) Deregister(registration);
      return;
    case Registration::Stage::Deregistering:
      Forget(registration);
      return;
    case Registration::Stage::Registered:
      return;
  }
}

void Win32Announcer::Forget(Registration* registration) {
  live_.erase(registration);
  if (registration->instance) calls_.free(registration->instance);
  delete registration;
}

LRESULT Win32Announcer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kAnnouncementMessage) return DefWindowProcW(Handle(), message, wParam, lParam);
  // Only a registration still known is touched. A registration is
  // forgotten only once its last call completed, or when a call failed at
  // once (which completes nothing), so no message of it is left queued.
  auto* registration = reinterpret_cast<Registration*>(lParam);
  if (live_.count(registration)) Completed(registration, static_cast<DWORD>(wParam));
  return 0;
}

LRESULT Win32Announcer::OnFailure(UINT, const char*) { return 0; }

}  // namespace selvix::win32
