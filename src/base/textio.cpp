/*
 * Reads text a line at a time through stdio, classing each as text, separator (a leading '*') or
 * end of file, and turns lines into tokens and tokens into numbers. Tokens are fetched by index,
 * with a fallback for those past the end of the line. No state is kept between calls but the
 * stream's own position.
 */
#include "textio.h"

#include <cctype>
#include <climits>
#include <cstdlib>

// The newline stays in buf. A line longer than size - 1 characters comes back over several calls,
// each piece classed by its own first character.
int QenReadLine(std::FILE *stream, char *buf, int size) {
  if (!buf || size < 2) return QEN_LINE_EOF;
  buf[0] = '\0';
  if (!stream || !std::fgets(buf, size, stream)) {
    buf[0] = '\0';
    return QEN_LINE_EOF;
  }
  return QenIsSeparator(buf) ? QEN_LINE_SEPARATOR : QEN_LINE_TEXT;
}

bool QenIsSeparator(const char *line) { return line && line[0] == '*'; }

bool QenSkipByteOrderMark(std::FILE *stream) {
  if (!stream) return false;
  const long start = std::ftell(stream);
  const int first = std::getc(stream);
  if (first != 0xEF) {
    if (first != EOF) std::ungetc(first, stream);
    return false;
  }
  // Up to three bytes are gone by now and ungetc is only sure to take back one, hence the seek.
  if (std::getc(stream) == 0xBB && std::getc(stream) == 0xBF) return true;
  // Not a mark: the file is read from where it was.
  if (start >= 0) std::fseek(stream, start, SEEK_SET);
  return false;
}

namespace {

// The characters that end a token: the four delimiters, the line end (a
// delimiter when newlines split) and the end of the text.
enum { ENDS_DELIMITER = 1, ENDS_NEWLINE = 2, ENDS_TEXT = 4 };
struct TokenEnds {
  unsigned char bits[256];
  constexpr TokenEnds() : bits() {
    for (char c : {',', ' ', '*', '\t'}) bits[static_cast<unsigned char>(c)] = ENDS_DELIMITER;
    bits[static_cast<unsigned char>('\n')] = ENDS_NEWLINE;
    bits[0] = ENDS_TEXT;
  }
};
constexpr TokenEnds kTokenEnds;

unsigned Ends(char c) { return kTokenEnds.bits[static_cast<unsigned char>(c)]; }

}  // namespace

// Runs of delimiters count as one, so "1,,2" gives two tokens and an empty field shifts the later
// indexes. Without split_newlines the line end stays in a token: "1 2\n" gives "1" and "2\n".
void QenTokensInto(const char *line, std::vector<std::string> *tokens, bool split_newlines) {
  const unsigned delimiter = split_newlines ? ENDS_DELIMITER | ENDS_NEWLINE : ENDS_DELIMITER;
  std::size_t count = 0;
  for (const char *p = line; p && *p;) {
    while (Ends(*p) & delimiter) ++p;
    if (!*p) break;
    const char *start = p;
    while (!(Ends(*p) & (delimiter | ENDS_TEXT))) ++p;
    const std::size_t len = static_cast<std::size_t>(p - start);
    // Strings left from an earlier call are overwritten to reuse their storage; the final resize
    // drops the surplus.
    if (count < tokens->size()) (*tokens)[count].assign(start, len);
    else tokens->emplace_back(start, len);
    ++count;
  }
  tokens->resize(count);
}

std::vector<std::string> QenTokens(const char *line, bool split_newlines) {
  std::vector<std::string> tokens;
  QenTokensInto(line, &tokens, split_newlines);
  return tokens;
}

// Reads the leading integer only: "12.7" gives 12, and text without one gives 0.
int QenToInt(const char *text) {
  if (!text) return 0;
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The fallback stands in for a missing token only; one that is present but unreadable gives 0.
float QenTokenFloat(const std::vector<std::string> &tokens, std::size_t i, float fallback) {
  return i < tokens.size() ? QenToFloat(tokens[i].c_str()) : fallback;
}

int QenTokenInt(const std::vector<std::string> &tokens, std::size_t i, int fallback) {
  return i < tokens.size() ? QenToInt(tokens[i].c_str()) : fallback;
}

double QenTokenReal(const std::vector<std::string> &tokens, std::size_t i, double fallback) {
  return i < tokens.size() ? QenToReal(tokens[i].c_str()) : fallback;
}

// Only the line is raised to upper case, so prefix must hold no lower-case letters.
bool QenHasTitlePrefix(const char *line, const char *prefix) {
  if (!line || !prefix) return false;
  for (; *prefix; ++prefix, ++line) {
    if (!*line) return false;
    if (std::toupper(static_cast<unsigned char>(*line)) != *prefix) return false;
  }
  return true;
}

// The separator line itself has been consumed on return, and its text is not handed back.
int QenSkipToSeparator(std::FILE *stream) {
  char buf[QEN_LINE_SIZE];
  for (;;) {
    int kind = QenReadLine(stream, buf, sizeof buf);
    if (kind != QEN_LINE_TEXT) return kind;
  }
}
