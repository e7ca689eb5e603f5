// Control bytes made visible and long names cut, for console lines.
#include "console_text.h"

#include <cstdio>

namespace {

// The embeddings and overrides (U+202A-U+202E), the isolates
// (U+2066-U+2069) and the marks (U+200E, U+200F, U+061C): unseen, yet
// they change the order in which a terminal shows the text around them.
// And the byte-order mark (U+FEFF), unseen before a keyword it spoils.
bool UnseenControl(unsigned code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
         code == 0x200F || code == 0x061C || code == 0xFEFF;
}

// Bytes of the well-formed UTF-8 character that starts at `at`, or 0.
std::size_t CharacterBytes(const std::string &s, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  std::size_t n = 0;
  unsigned lowest = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  unsigned code = c & (0x3Fu >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[at + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates, the C1 controls (a terminal acts on those
  // as on ESC sequences), the direction controls (which reorder what the
  // line shows) and the byte-order mark are shown byte by byte.
  const bool c1 = code >= 0x80 && code <= 0x9F;
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || c1 || UnseenControl(code))
    return 0;
  return n;
}

void AppendEscaped(unsigned char c, std::string *out) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
  *out += hex;
}

// The shown form of raw, the first bytes of a text of `whole` bytes.
std::string Shown(const std::string &raw, std::size_t whole, std::size_t longest) {
  std::string out;
  std::size_t at = 0;
  while (at < raw.size()) {
    const unsigned char c = static_cast<unsigned char>(raw[at]);
    std::size_t n = c >= 0x20 && c < 0x7F ? 1 : CharacterBytes(raw, at);
    if (at + (n == 0 ? 1 : n) > longest) break;
    if (n == 0) {
      AppendEscaped(c, &out);
      n = 1;
    } else {
      out.append(raw, at, n);
    }
    at += n;
  }
  if (at < whole) out += "... (" + std::to_string(whole) + " bytes)";
  return out;
}

}  // namespace

std::string ConsoleText(const std::string &raw, std::size_t longest) { return Shown(raw, raw.size(), longest); }

std::string ConsoleText(const char *raw, std::size_t longest) {
  return raw ? ConsoleText(std::string(raw), longest) : std::string();
}

std::string ConsoleTextOfKept(const char *kept, std::size_t whole) {
  const std::string raw = kept ? kept : "";
  return Shown(raw, raw.size() > whole ? raw.size() : whole, kConsoleLongest);
}
