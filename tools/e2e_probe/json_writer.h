// A tiny JSON writer for the end-to-end probe and its hook DLL: builds UTF-8
// text from wide strings. Only what the probe prints: objects, arrays,
// strings, integers and booleans.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace probe {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
inline std::string Utf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A JSON string literal, quotes included, for a wide string.
inline std::string Quote(const std::wstring& text) {
  const std::string utf8 = Utf8(text);
  std::string out = "\"";
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Builds one JSON value. Commas between members are put in automatically;
// the caller keeps the nesting balanced.
class Json {
 public:
  Json& BeginObject() { Separate(); text_ += '{'; fresh_ = true; return *this; }
  Json& EndObject() { text_ += '}'; fresh_ = false; return *this; }
  Json& BeginArray() { Separate(); text_ += '['; fresh_ = true; return *this; }
  Json& EndArray() { text_ += ']'; fresh_ = false; return *this; }

  // A member name inside an object; the value follows.
  Json& Key(const char* name) {
    Separate();
    text_ += '"';
    text_ += name;
    text_ += "\":";
    fresh_ = true;
    return *this;
  }

  Json& String(const std::wstring& value) { return Raw(Quote(value)); }
  Json& Int(long long value) { return Raw(std::to_string(value)); }
  Json& Bool(bool value) { return Raw(value ? "true" : "false"); }
  Json& Null() { return Raw("null"); }
  Json& Rect(const RECT& r) {
    BeginObject();
    Key("left").Int(r.left);
    Key("top").Int(r.top);
    Key("right").Int(r.right);
    Key("bottom").Int(r.bottom);
    return EndObject();
  }
  Json& Handle(const void* handle) {
    return Int(static_cast<long long>(reinterpret_cast<std::uintptr_t>(handle)));
  }

  // A complete JSON value made elsewhere, put in as it is.
  Json& Verbatim(const std::string& value) { return Raw(value); }

  const std::string& Text() const { return text_; }

 private:
  Json& Raw(const std::string& value) {
    Separate();
    text_ += value;
    fresh_ = false;
    return *this;
  }
  void Separate() {
    if (!fresh_) text_ += ',';
    fresh_ = true;
  }

  std::string text_;
  bool fresh_ = true;
};

}  // namespace probe
