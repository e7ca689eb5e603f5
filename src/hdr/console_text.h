#ifndef QEN_CONSOLE_TEXT_H
#define QEN_CONSOLE_TEXT_H
// Text from the input or from a solver's file as a console line shows it,
// so that nothing a file holds can clear, retitle or cut the user's line.

#include <cstddef>
#include <string>

// The most bytes of a name a console line shows.
constexpr std::size_t kConsoleLongest = 256;

// `raw` with every control byte (below 0x20, 0x7F, a UTF-8 C1 control),
// every byte of a direction control (U+202A-U+202E, U+2066-U+2069, the
// marks U+200E, U+200F and U+061C) and every byte that is no part of a
// well-formed UTF-8 character (overlong forms and surrogates included)
// written as \xHH (a NUL too); other text, a backslash included, stays as
// it is. A
// text of more than `longest` bytes keeps its first characters up to that
// many bytes and ends in "... (N bytes)", N the length of `raw`.
std::string ConsoleText(const std::string &raw, std::size_t longest = kConsoleLongest);
// The same for a terminated string; null gives "".
std::string ConsoleText(const char *raw, std::size_t longest = kConsoleLongest);

// Room for a text as ConsoleText shows it with the default cut: each of
// its first kConsoleLongest bytes may take four, then the mark.
constexpr std::size_t kConsoleShownRoom = 4 * kConsoleLongest + 32;

// Room for the first bytes of a text that is shown later: enough that the
// character at the cut is whole.
constexpr std::size_t kConsoleKept = kConsoleLongest + 4;
// ConsoleText of a text of which `kept` holds the first bytes (all of them
// when whole, its length, is no more than kConsoleKept - 1).
std::string ConsoleTextOfKept(const char *kept, std::size_t whole);

#endif
