#ifndef QEN_TEST_CONSOLE_CASES_H
#define QEN_TEST_CONSOLE_CASES_H
// Texts from input and solver files that a console line must show with
// their control bytes visible and, when long, cut; with what a line shows
// of each as a name of its own.

#include <string>
#include <vector>

struct ConsoleCase {
  const char *what;
  std::string raw;
  std::string shown;
  bool has_nul;  // a path cannot hold it
  bool is_long;  // cut: a name line shows its first 256 bytes and the mark
};

inline std::vector<ConsoleCase> ConsoleCases() {
  const std::string mb(1 << 20, 'd');
  return {
      {"ESC and BEL of a title sequence", "a\x1b]0;owned\x07z", "a\\x1B]0;owned\\x07z", false, false},
      {"a screen clear", "clear\x1b[2J", "clear\\x1B[2J", false, false},
      {"NUL inside", std::string("nul\0after", 9), "nul\\x00after", true, false},
      {"DEL and SOH", "del\x7f\x01x", "del\\x7F\\x01x", false, false},
      {"a C1 control as UTF-8", "c1\xc2\x9b" "x", "c1\\xC2\\x9Bx", false, false},
      {"bytes of no UTF-8 character", "bad\xff\xfe\xc3", "bad\\xFF\\xFE\\xC3", false, false},
      {"UTF-8 letters and a backslash stay", "\xc3\xbcn\xc3\xafk\\s", "\xc3\xbcn\xc3\xafk\\s", false, false},
      {"a right-to-left override", "abc\xe2\x80\xae" "exe.txt", "abc\\xE2\\x80\\xAEexe.txt", false, false},
      {"an isolate and its pop", "\xe2\x81\xa7x\xe2\x81\xa9", "\\xE2\\x81\\xA7x\\xE2\\x81\\xA9", false, false},
      {"a right-to-left and an Arabic letter mark", "m\xe2\x80\x8fn\xd8\x9c",
       "m\\xE2\\x80\\x8Fn\\xD8\\x9C", false, false},
      {"a byte-order mark before a keyword", "\xef\xbb\xbf*ELEMENT_SHELL", "\\xEF\\xBB\\xBF*ELEMENT_SHELL", false,
       false},
      {"1 MB", mb, std::string(256, 'd') + "... (1048576 bytes)", false, true},
  };
}

// True when nothing but printable bytes and line ends is in the text.
inline bool OnlyPrintable(const std::string &text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  return true;
}

#endif
