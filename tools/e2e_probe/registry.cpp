// The probe's view of the registry: reads, writes and deletes values and keys
// under HKCU and HKLM, from inside the prefix, as the program sees them.
#include <windows.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "probe.h"

namespace probe {

namespace {

// The match is exact and case-sensitive, so "hkcu" is refused. Nothing follows the call to Fail,
// so this relies on Fail not returning.
HKEY ParseRoot(const std::wstring& text) {
  if (text == L"HKCU" || text == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (text == L"HKLM" || text == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  Fail(L"unknown root " + text);
}

// Owns one registry handle for the length of a command and closes it in the destructor. Copying is
// deleted because two copies would close the same handle twice.
class Key {
 public:
  // Opens root\path; Opened() is false when the key does not exist.
  Key(HKEY root, const std::wstring& path, REGSAM access, bool create) {
    LONG status;
    if (create) {
      // Opens the key if it is already there, otherwise creates it together with any missing
      // parent keys.
      status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr);
    } else {
      status = RegOpenKeyExW(root, path.c_str(), 0, access, &key_);
    }
    // Only a plain open treats a missing key as an answer, left as a null handle for the caller to
    // test with Opened(). Other failures, such as denied access, end in Fail, so they are not
    // mistaken for absence.
    if (status == ERROR_FILE_NOT_FOUND && !create) {
      key_ = nullptr;
      return;
    }
    if (status != ERROR_SUCCESS) Fail(L"opening " + path + L": " + ErrorText(static_cast<DWORD>(status)));
  }
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool Opened() const { return key_ != nullptr; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Two upper-case digits per byte in stored order, high half first: the bytes 1F 00 become "1F00".
std::wstring Hex(const BYTE* data, DWORD size) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring out;
  for (DWORD i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}

std::wstring TypeName(DWORD type) {
  switch (type) {
    case REG_DWORD: return L"dword";
    case REG_SZ: return L"sz";
    case REG_EXPAND_SZ: return L"expand_sz";
    case REG_BINARY: return L"binary";
    case REG_MULTI_SZ: return L"multi_sz";
    case REG_QWORD: return L"qword";
    case REG_NONE: return L"none";
    // Types without a name here keep their number, so REG_LINK (6) reads "type6".
    default: return L"type" + std::to_wstring(type);
  }
}

// "type" and "data" members for one stored value.
void DescribeValue(DWORD type, const std::vector<BYTE>& data, Json* json) {
  json->Key("type").String(TypeName(type));
  json->Key("size").Int(static_cast<long long>(data.size()));
  json->Key("data");
  // The registry does not make a value's size fit its type. A REG_DWORD of 2 bytes fails this test
  // and is shown as hex digits instead of being read past its end.
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    json->Int(value);
  } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() % sizeof(wchar_t) == 0) {
    // The size is in bytes and wchar_t has 2 here: "ab" stored with its terminator is 6 bytes, 3
    // characters, and 2 after the trimming below. A string may be stored with no terminator or
    // with several, so trailing nulls are dropped while inner ones stay.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!data.empty()) std::memcpy(&text[0], data.data(), data.size());
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    json->String(text);
  } else {
    json->String(Hex(data.data(), static_cast<DWORD>(data.size())));
  }
  // Written for every type, since the decoded form hides details such as whether a string was
  // stored with its terminator.
  json->Key("hex").String(Hex(data.data(), static_cast<DWORD>(data.size())));
}

// Upper and lower case are both taken: "0aFF" gives the bytes 0A and FF. Empty text gives no
// bytes, which is a valid empty binary value.
std::vector<BYTE> ParseHex(const std::wstring& text) {
  if (text.size() % 2 != 0) Fail(L"odd number of hex digits");
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::wstring pair = text.substr(i, 2);
    // wcstoul alone would be too lenient: it skips blanks, accepts a sign and stops quietly at the
    // first bad character, so "5g" would pass as 5.
    if (!std::iswxdigit(pair[0]) || !std::iswxdigit(pair[1])) Fail(L"not hex: " + text);
    bytes.push_back(static_cast<BYTE>(std::wcstoul(pair.c_str(), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

void RegGetCommand(const Args& args, Json* json) {
  Key key(ParseRoot(args.positional[0]), args.positional[1], KEY_QUERY_VALUE, false);
  const std::wstring& name = args.positional[2];
  DWORD type = 0;
  std::vector<BYTE> data(1024);
  DWORD size = static_cast<DWORD>(data.size());
  // Stands as the answer when the key did not open, because the loop condition then stops before
  // any query and the code below reports a missing value.
  LONG status = ERROR_FILE_NOT_FOUND;
  // The program may make the value longer between two reads: read again.
  while (key.Opened() && (status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type,
                                                    data.data(), &size)) == ERROR_MORE_DATA) {
    // On ERROR_MORE_DATA, size holds the bytes needed: a value of 3000 bytes grows the buffer from
    // 1024 to 3000. Doubling covers a reported size that is no larger than the buffer, so each
    // pass makes progress.
    data.resize(size > data.size() ? size : data.size() * 2);
    // The call overwrites size, so it must state the buffer's capacity again before the next try.
    size = static_cast<DWORD>(data.size());
  }
  // A key deleted while it is read (by the program or an uninstaller) is gone.
  json->Key("key_exists").Bool(key.Opened() && status != ERROR_KEY_DELETED);
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED) {
    json->Key("exists").Bool(false);
    return;
  }
  if (status != ERROR_SUCCESS) Fail(L"RegQueryValueEx: " + ErrorText(static_cast<DWORD>(status)));
  // Cuts the buffer to the bytes really read; without this the description would include the
  // unused rest.
  data.resize(size);
  json->Key("exists").Bool(true);
  DescribeValue(type, data, json);
}

namespace {

struct NamedValue {
  std::wstring name;
  DWORD type;
  std::vector<BYTE> data;
};

// A key's values and subkeys as read, before any of it is described: a key
// deleted while it is read counts as one that does not exist.
struct Listing {
  // Set only after both enumerations finish, so an early return reports the key as absent.
  bool exists = false;
  std::vector<NamedValue> values;
  std::vector<std::wstring> subkeys;
};

// Walks the values and then the subkeys by index until the system reports no more items. A value
// that outgrows its buffer is retried at the same index, so it is neither skipped nor listed
// twice.
Listing ReadListing(HKEY root, const std::wstring& path) {
  Listing listing;
  Key key(root, path, KEY_READ, false);
  if (!key.Opened()) return listing;
  for (DWORD index = 0;; ++index) {
    // A value name has at most 16383 characters, so this holds the longest one with its terminator
    // and only the data can need more room.
    std::vector<wchar_t> name(16384);
    DWORD name_length = static_cast<DWORD>(name.size());
    DWORD type = 0;
    std::vector<BYTE> data(1024);
    DWORD size = static_cast<DWORD>(data.size());
    LONG status;
    // The program may make the value longer between two reads: read again.
    while ((status = RegEnumValueW(key.Get(), index, name.data(), &name_length, nullptr, &type,
                                   data.data(), &size)) == ERROR_MORE_DATA) {
      data.resize(size > data.size() ? size : data.size() * 2);
      size = static_cast<DWORD>(data.size());
      // Also an in-out argument: it goes in as the capacity in characters and comes back as the
      // length without the terminator.
      name_length = static_cast<DWORD>(name.size());
    }
    if (status == ERROR_NO_MORE_ITEMS) break;
    // Returns a fresh listing, dropping the values gathered so far, so a half-read key is not
    // reported.
    if (status == ERROR_KEY_DELETED) return Listing{};
    if (status != ERROR_SUCCESS) Fail(L"RegEnumValue: " + ErrorText(static_cast<DWORD>(status)));
    data.resize(size);
    listing.values.push_back({std::wstring(name.data(), name_length), type, std::move(data)});
  }
  for (DWORD index = 0;; ++index) {
    // Key names are limited to 255 characters, so with the terminator this always fits and no
    // retry is needed.
    wchar_t name[256];
    DWORD name_length = 256;
    const LONG status =
        RegEnumKeyExW(key.Get(), index, name, &name_length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_KEY_DELETED) return Listing{};
    if (status != ERROR_SUCCESS) Fail(L"RegEnumKeyEx: " + ErrorText(static_cast<DWORD>(status)));
    listing.subkeys.emplace_back(name, name_length);
  }
  listing.exists = true;
  return listing;
}

}  // namespace

void RegListCommand(const Args& args, Json* json) {
  // Reading is complete before the first member is written. A missing key still gets both arrays,
  // empty.
  const Listing listing = ReadListing(ParseRoot(args.positional[0]), args.positional[1]);
  json->Key("key_exists").Bool(listing.exists);
  json->Key("values").BeginArray();
  for (const NamedValue& value : listing.values) {
    json->BeginObject();
    json->Key("name").String(value.name);
    DescribeValue(value.type, value.data, json);
    json->EndObject();
  }
  json->EndArray();
  json->Key("subkeys").BeginArray();
  for (const std::wstring& subkey : listing.subkeys) json->String(subkey);
  json->EndArray();
}

// TYPE: dword (a number, negative allowed), sz, or binary (hex digits).
void RegSetCommand(const Args& args, Json* json) {
  Key key(ParseRoot(args.positional[0]), args.positional[1], KEY_SET_VALUE, true);
  const std::wstring& name = args.positional[2];
  const std::wstring& type = args.positional[3];
  const std::wstring& text = args.positional[4];
  std::vector<BYTE> data;
  DWORD reg_type = 0;
  if (type == L"dword") {
    const long long number = ParseNumber(text);
    // Accepts the signed and unsigned 32-bit ranges together. The cast below wraps negatives, so
    // -1 and 4294967295 both store FFFFFFFF.
    if (number < -2147483648LL || number > 0xFFFFFFFFLL) Fail(L"out of range: " + text);
    const DWORD value = static_cast<DWORD>(number);
    data.resize(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    reg_type = REG_DWORD;
  } else if (type == L"sz") {
    // The size counts bytes and includes the terminator: "ab" takes 6, and empty text still stores
    // 2.
    data.resize((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data(), text.c_str(), data.size());
    reg_type = REG_SZ;
  } else if (type == L"binary") {
    data = ParseHex(text);
    reg_type = REG_BINARY;
  } else {
    Fail(L"unknown type " + type);
  }
  const LONG status = RegSetValueExW(key.Get(), name.c_str(), 0, reg_type,
                                     data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
  if (status != ERROR_SUCCESS) Fail(L"RegSetValueEx: " + ErrorText(static_cast<DWORD>(status)));
  json->Key("set").Bool(true);
}

// The key with all its subkeys.
void RegDeleteKeyCommand(const Args& args, Json* json) {
  // Removes the named key itself as well as its contents. A key that was not there is not a
  // failure but answers "existed" false.
  const LONG status = RegDeleteTreeW(ParseRoot(args.positional[0]), args.positional[1].c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    Fail(L"RegDeleteTree: " + ErrorText(static_cast<DWORD>(status)));
  }
  json->Key("existed").Bool(status == ERROR_SUCCESS);
}

void RegDeleteValueCommand(const Args& args, Json* json) {
  Key key(ParseRoot(args.positional[0]), args.positional[1], KEY_SET_VALUE, false);
  // A missing key and a missing value give the same answer, "existed" false.
  LONG status = ERROR_FILE_NOT_FOUND;
  if (key.Opened()) status = RegDeleteValueW(key.Get(), args.positional[2].c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    Fail(L"RegDeleteValue: " + ErrorText(static_cast<DWORD>(status)));
  }
  json->Key("existed").Bool(status == ERROR_SUCCESS);
}

}  // namespace probe
