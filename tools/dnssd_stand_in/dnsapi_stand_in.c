/* A stand-in for dnsapi.dll's DNS-SD registration (Windows 10 version 1903
 * and later) in the end-to-end tests: it announces nothing, but appends one
 * line per registration and per withdrawal to the file named by
 * SELVIX_DNSSD_LOG, and completes each, as the system does, through the
 * caller's callback on a thread of its own, with the status
 * SELVIX_DNSSD_STATUS gives a registration (a number; 0, success, unless
 * set), SELVIX_DNSSD_DELAY_MS milliseconds after the call (0 unless set):
 *
 *   register<TAB>instance<TAB>host<TAB>port<TAB>key=value<TAB>...
 *   deregister<TAB>instance
 *   cancel
 */
#include <winsock2.h>
#include <windows.h>
#include <windns.h>

#define REQUEST_PENDING 9506 /* DNS_REQUEST_PENDING */

static void Append(const wchar_t* line) {
  wchar_t path[MAX_PATH];
  char utf8[8192];
  HANDLE file;
  DWORD written = 0;
  int length;
  if (!GetEnvironmentVariableW(L"SELVIX_DNSSD_LOG", path, MAX_PATH)) return;
  length = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, NULL, NULL);
  if (length <= 1) return;
  file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteFile(file, utf8, (DWORD)(length - 1), &written, NULL);
  CloseHandle(file);
}

static wchar_t* Copy(const wchar_t* text) {
  size_t length = text ? lstrlenW(text) : 0;
  wchar_t* copy = HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t));
  if (copy) {
    if (length) CopyMemory(copy, text, length * sizeof(wchar_t));
    copy[length] = 0;
  }
  return copy;
}

/* Appends `text` to `line` (of `size` characters) if it fits. */
static void Add(wchar_t* line, size_t size, const wchar_t* text) {
  size_t used = lstrlenW(line);
  size_t more = text ? lstrlenW(text) : 0;
  if (used + more + 1 > size) return;
  CopyMemory(line + used, text, more * sizeof(wchar_t));
  line[used + more] = 0;
}

PDNS_SERVICE_INSTANCE WINAPI DnsServiceConstructInstance(PCWSTR name, PCWSTR host,
                                                         PIP4_ADDRESS ip4, PIP6_ADDRESS ip6,
                                                         WORD port, WORD priority, WORD weight,
                                                         DWORD count, PCWSTR* keys,
                                                         PCWSTR* values) {
  DWORD i;
  PDNS_SERVICE_INSTANCE instance =
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DNS_SERVICE_INSTANCE));
  (void)ip4;
  (void)ip6;
  if (!instance) return NULL;
  instance->pszInstanceName = Copy(name);
  instance->pszHostName = Copy(host);
  instance->wPort = port;
  instance->wPriority = priority;
  instance->wWeight = weight;
  instance->dwPropertyCount = count;
  instance->keys = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (count + 1) * sizeof(PWSTR));
  instance->values = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (count + 1) * sizeof(PWSTR));
  for (i = 0; i < count; ++i) {
    instance->keys[i] = Copy(keys[i]);
    instance->values[i] = Copy(values[i]);
  }
  return instance;
}

VOID WINAPI DnsServiceFreeInstance(PDNS_SERVICE_INSTANCE instance) {
  DWORD i;
  if (!instance) return;
  for (i = 0; i < instance->dwPropertyCount; ++i) {
    HeapFree(GetProcessHeap(), 0, instance->keys[i]);
    HeapFree(GetProcessHeap(), 0, instance->values[i]);
  }
  HeapFree(GetProcessHeap(), 0, instance->keys);
  HeapFree(GetProcessHeap(), 0, instance->values);
  HeapFree(GetProcessHeap(), 0, instance->pszInstanceName);
  HeapFree(GetProcessHeap(), 0, instance->pszHostName);
  HeapFree(GetProcessHeap(), 0, instance);
}

static PDNS_SERVICE_INSTANCE CopyInstance(const DNS_SERVICE_INSTANCE* from) {
  return DnsServiceConstructInstance(from->pszInstanceName, from->pszHostName, NULL, NULL,
                                     from->wPort, from->wPriority, from->wWeight,
                                     from->dwPropertyCount, (PCWSTR*)from->keys,
                                     (PCWSTR*)from->values);
}

/* The number an environment variable gives; 0 when it is not set. */
static DWORD Number(const wchar_t* name) {
  wchar_t text[16];
  DWORD number = 0;
  const wchar_t* digit;
  if (!GetEnvironmentVariableW(name, text, 16)) return 0;
  for (digit = text; *digit >= L'0' && *digit <= L'9'; ++digit) number = number * 10 + (*digit - L'0');
  return number;
}

struct Completion {
  PDNS_SERVICE_REGISTER_COMPLETE callback;
  PVOID context;
  PDNS_SERVICE_INSTANCE instance; /* the caller frees it */
  DWORD status;
};

static DWORD WINAPI Complete(LPVOID parameter) {
  struct Completion* completion = parameter;
  /* The responder's own thread, not the caller's: it may take its time. */
  Sleep(Number(L"SELVIX_DNSSD_DELAY_MS"));
  completion->callback(completion->status, completion->context, completion->instance);
  HeapFree(GetProcessHeap(), 0, completion);
  return 0;
}

/* Completes the request on a thread of its own; false when none could start. */
static BOOL CompleteLater(PDNS_SERVICE_REGISTER_REQUEST request, DWORD status) {
  HANDLE thread;
  struct Completion* completion =
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(struct Completion));
  if (!completion) return FALSE;
  completion->callback = request->pRegisterCompletionCallback;
  completion->context = request->pQueryContext;
  completion->status = status;
  completion->instance = CopyInstance(request->pServiceInstance);
  thread = CreateThread(NULL, 0, Complete, completion, 0, NULL);
  if (!thread) {
    DnsServiceFreeInstance(completion->instance);
    HeapFree(GetProcessHeap(), 0, completion);
    return FALSE;
  }
  CloseHandle(thread);
  return TRUE;
}

DWORD WINAPI DnsServiceRegister(PDNS_SERVICE_REGISTER_REQUEST request, PDNS_SERVICE_CANCEL cancel) {
  wchar_t line[4096] = L"register\t";
  wchar_t port[8];
  const DNS_SERVICE_INSTANCE* instance;
  DWORD i;
  (void)cancel;
  if (!request || !request->pServiceInstance || !request->pRegisterCompletionCallback) {
    return ERROR_INVALID_PARAMETER;
  }
  instance = request->pServiceInstance;
  Add(line, 4096, instance->pszInstanceName);
  Add(line, 4096, L"\t");
  Add(line, 4096, instance->pszHostName);
  wsprintfW(port, L"\t%u", (unsigned)instance->wPort);
  Add(line, 4096, port);
  for (i = 0; i < instance->dwPropertyCount; ++i) {
    Add(line, 4096, L"\t");
    Add(line, 4096, instance->keys[i]);
    Add(line, 4096, L"=");
    Add(line, 4096, instance->values[i]);
  }
  Add(line, 4096, L"\n");
  Append(line);
  return CompleteLater(request, Number(L"SELVIX_DNSSD_STATUS")) ? REQUEST_PENDING
                                                               : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD WINAPI DnsServiceDeRegister(PDNS_SERVICE_REGISTER_REQUEST request,
                                  PDNS_SERVICE_CANCEL cancel) {
  wchar_t line[512] = L"deregister\t";
  (void)cancel;
  if (!request || !request->pServiceInstance || !request->pRegisterCompletionCallback) {
    return ERROR_INVALID_PARAMETER;
  }
  Add(line, 512, request->pServiceInstance->pszInstanceName);
  Add(line, 512, L"\n");
  Append(line);
  return CompleteLater(request, ERROR_SUCCESS) ? REQUEST_PENDING : ERROR_NOT_ENOUGH_MEMORY;
}

DWORD WINAPI DnsServiceRegisterCancel(PDNS_SERVICE_CANCEL cancel) {
  (void)cancel;
  Append(L"cancel\n");
  return ERROR_SUCCESS;
}
