#ifndef QEN_TEXTIO_H
#define QEN_TEXTIO_H
// Line reading, tokens and number conversion shared by every solver-file
// reader. All conversions work in the C locale.

#include <cstdio>
#include <string>
#include <vector>

enum { QEN_LINE_SIZE = 1024 };

enum QenLineKind {
  QEN_LINE_TEXT = 0,       // an ordinary line
  QEN_LINE_SEPARATOR = 1,  // first character '*'
  QEN_LINE_EOF = 2         // nothing read
};

// Reads one line of at most size-1 characters (line end kept when it fits)
// into buf, which is always terminated. An over-long line is read in pieces.
int QenReadLine(std::FILE *stream, char *buf, int size = QEN_LINE_SIZE);

// Passes over a UTF-8 byte-order mark (EF BB BF) at the stream's position,
// the start of a file a user's editor may have saved with one; true when
// there was one. Anything else is left to be read (a seekable stream, as a
// regular file is, gets back bytes that began like a mark).
bool QenSkipByteOrderMark(std::FILE *stream);

// True when the line starts with '*'.
bool QenIsSeparator(const char *line);

// Tokens split at ',', ' ', '*' and tab; consecutive delimiters collapse, a
// newline stays in the token it ends unless newlines split too.
std::vector<std::string> QenTokens(const char *line, bool split_newlines = false);
// The same into tokens, whose strings keep their storage from line to line.
void QenTokensInto(const char *line, std::vector<std::string> *tokens, bool split_newlines = false);

// Leading-digit integer conversion: blanks skipped, optional sign, stops at the
// first non-digit, 0 without digits; clamped to the 32-bit range.
int QenToInt(const char *text);

// Decimal real conversion accepting 'E', 'e', 'D' and 'd' exponents and a
// signed exponent without letter after the mantissa ("0.100-119"). Returns
// false (and 0.0) for text without a number, infinities and NaNs.
bool QenParseReal(const char *text, double *out);
double QenToReal(const char *text);
// The same for a float field: a value beyond the float range also fails.
bool QenParseFloat(const char *text, float *out);
float QenToFloat(const char *text);

// Token i converted, or the fallback when the line has fewer tokens.
int QenTokenInt(const std::vector<std::string> &tokens, std::size_t i, int fallback = 0);
double QenTokenReal(const std::vector<std::string> &tokens, std::size_t i, double fallback = 0.0);
float QenTokenFloat(const std::vector<std::string> &tokens, std::size_t i, float fallback = 0.0f);

// True when the upper-cased line starts with prefix (already upper case),
// e.g. QenHasTitlePrefix(line, "BLOCK V").
bool QenHasTitlePrefix(const char *line, const char *prefix);

// Skips lines up to and including the next separator; QEN_LINE_EOF when the
// stream ended first, else QEN_LINE_SEPARATOR.
int QenSkipToSeparator(std::FILE *stream);

#endif
