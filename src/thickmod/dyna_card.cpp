// Lines and data cards of the keyword files.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "dyna_internal.h"
#include "textio.h"

namespace {

const int kTen[] = {10};
const int kTwenty[] = {20};
const int kNodeWidths[] = {8, 16, 16, 16, 8, 8};
const int kEight[] = {8};
const int kSixteen[] = {16};
const int kI10NodeWidths[] = {10, 16, 16, 16, 10, 10};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool SameLetters(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

std::string Trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// One complete decimal number: sign, digits with an optional point, an
// optional exponent with letter E or D or a sign alone, as in "1.0-3".
bool IsWholeNumber(const std::string &s) {
  std::size_t i = 0, n = s.size();
  if (i < n && IsSign(s[i])) ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  const bool letter = i < n && IsExponentLetter(s[i]);
  if (letter || (i < n && IsSign(s[i]))) {
    if (letter) ++i;
    if (i < n && IsSign(s[i])) ++i;
    std::size_t exp = 0;
    while (i < n && IsDigit(s[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

// Fields of the line by the widths; false when one is neither blank nor
// one whole number, or when an id card's first field is blank.
bool SplitFixed(const std::string &line, CardWidths w, std::vector<std::string> *fields) {
  std::size_t pos = 0;
  for (int k = 0; pos < line.size(); ++k) {
    const std::size_t width = static_cast<std::size_t>(w.widths[k < w.count ? k : w.count - 1]);
    std::string f = Trim(line.substr(pos, width));
    if (!f.empty() && !IsWholeNumber(f)) return false;
    fields->push_back(f);
    pos += width;
  }
  return !w.id_first || (!fields->empty() && !fields->front().empty());
}

// Comma-separated fields; an empty field is a blank one.
std::vector<std::string> SplitCommas(const std::string &line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The free card's next token from the cursor, which moves past it.
bool NextToken(Card &card, std::string *value) {
  const std::string &t = card.text;
  std::size_t i = card.cursor;
  while (i < t.size() && IsBlank(t[i])) ++i;
  if (i >= t.size()) {
    card.cursor = t.size();
    return false;
  }
  std::size_t start = i;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  *value = t.substr(start, i - start);
  card.token = start;
  card.cursor = i;
  return true;
}

// A value that is no number names the fault before a number that is no
// whole one: on a card read by blanks the first field may be a number
// run together with the next.
void MarkBad(Card &card, const std::string &text, bool number = false) {
  if (!card.bad || (card.bad_is_number && !number)) {
    card.bad_text = text;
    card.bad_is_number = number;
  }
  card.bad = true;
}

}  // namespace

const CardWidths kDeckCard = {kTen, 1, false};
const CardWidths kPointCard = {kTwenty, 1, false};
const CardWidths kNodeCard = {kNodeWidths, 6, true};
const CardWidths kWideNodeCard = {kTwenty, 1, true};
const CardWidths kElementCard = {kEight, 1, true};
const CardWidths kThicknessCard = {kSixteen, 1, false};
const CardWidths kI10NodeCard = {kI10NodeWidths, 6, true};
const CardWidths kI10ElementCard = {kTen, 1, true};
const CardWidths kWideElementCard = {kTwenty, 1, true};

namespace {

// True when the mark ends the keyword's name or stands first after it.
bool HasFormatMark(const std::string &line, char mark) {
  std::size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  if (i > 1 && line[i - 1] == mark) return true;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i < line.size() && line[i] == mark;
}

}  // namespace

bool IsI10Keyword(const std::string &line) { return HasFormatMark(line, '%'); }
bool IsLongKeyword(const std::string &line) { return HasFormatMark(line, '+'); }

CardWidths ElementCardWidths(const std::string &keyword) {
  if (IsLongKeyword(keyword)) return kWideElementCard;
  return IsI10Keyword(keyword) ? kI10ElementCard : kElementCard;
}

namespace {

// Reads the byte-order marks before a line: editors that save "UTF-8 with
// BOM" put one before a file's first line, and files joined end to end
// leave it before any line. They are no part of the line; bytes that only
// begin a mark are the line's own. The number of marks read.
int ReadMarks(std::FILE *stream, std::string *line) {
  static const char kMark[] = "\xEF\xBB\xBF";
  int marks = 0;
  for (;;) {
    int c = EOF;
    std::size_t k = 0;
    while (k < 3 && (c = std::getc(stream)) == static_cast<unsigned char>(kMark[k])) ++k;
    if (k < 3) {
      line->append(kMark, k);
      if (c != EOF) std::ungetc(c, stream);
      return marks;
    }
    if (marks < INT_MAX) ++marks;
  }
}

}  // namespace

bool DynaReadLineEnd(std::FILE *stream, std::string *line, std::string *end, bool *tooLong, int *marks) {
  line->clear();
  end->clear();
  if (tooLong) *tooLong = false;
  if (marks) *marks = 0;
  if (!stream) return false;
  const int read = ReadMarks(stream, line);
  if (marks) *marks = read;
  int c = 0;
  bool any = !line->empty();
  while ((c = std::getc(stream)) != EOF) {
    any = true;
    if (c == '\n' || c == '\r') break;
    // An endless line (a file of one line without end) must not take all memory.
    if (line->size() >= static_cast<std::size_t>(DYNA_LINE_CAP)) {
      if (tooLong) *tooLong = true;
      return false;
    }
    line->push_back(static_cast<char>(c));
  }
  if (c == '\n') {
    *end = "\n";
    return true;
  }
  if (c != '\r') return any;
  // A carriage return alone ends a line too, as older editors save them.
  const int next = std::getc(stream);
  if (next == '\n') {
    *end = "\r\n";
  } else {
    if (next != EOF) std::ungetc(next, stream);
    *end = "\r";
  }
  return true;
}

bool DynaReadLine(std::FILE *stream, std::string *line, bool *tooLong) {
  std::string end;
  return DynaReadLineEnd(stream, line, &end, tooLong);
}

std::string TrimBlanks(const std::string &text) { return Trim(text); }

bool IsKeywordLine(const std::string &line) { return !line.empty() && line[0] == '*'; }
bool IsCommentLine(const std::string &line) { return !line.empty() && line[0] == '$'; }
bool StartsWith(const std::string &line, const char *prefix) {
  const std::size_t n = std::strlen(prefix);
  if (line.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!SameLetters(line[i], prefix[i])) return false;
  }
  return true;
}
bool EndsWith(const std::string &s, const char *end) {
  const std::size_t n = std::strlen(end);
  return s.size() > n && StartsWith(s.substr(s.size() - n), end);
}
bool SameKeyword(const std::string &a, const char *b) { return a.size() == std::strlen(b) && StartsWith(a, b); }
bool IsRulerLine(const std::string &line) { return StartsWith(line, "$---+----1"); }
bool IsBlankLine(const std::string &line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

bool LooksLikeElementLine(const std::string &line) {
  const auto apart = [](char c) { return IsBlank(c) || c == ',' || c == '\r'; };
  int fields = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && apart(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t k = i;
    if (line[k] == '+' || line[k] == '-') ++k;
    const std::size_t digits = k;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
    if (k == digits || (k < line.size() && !apart(line[k]))) return false;
    ++fields;
    i = k;
  }
  return fields >= 6;
}

Card MakeCard(const std::string &line, CardWidths widths) {
  Card card;
  card.text = line;
  card.widths = widths;
  if (line.find(',') != std::string::npos) {
    card.fixed = true;
    card.fields = SplitCommas(line);
  } else {
    card.fixed = SplitFixed(line, widths, &card.fields);
    if (!card.fixed) card.fields.clear();
  }
  return card;
}

Card MakeElementCard(const std::string &line, bool wide) {
  return MakeCard(line, wide ? kPointCard : kThicknessCard);
}

Card MakeNodeCard(const std::string &line) {
  Card card = MakeCard(line, kNodeCard);
  // An 8/16 card ends at column 72: text beyond it belongs to 20-column fields.
  const bool beyond = line.find_first_not_of(" \t", 72) != std::string::npos;
  if (card.fixed && (!beyond || line.find(',') != std::string::npos)) return card;
  return MakeCard(line, kWideNodeCard);
}

bool CardNext(Card &card, std::string *value) {
  if (!card.fixed) return NextToken(card, value);
  if (card.next_field >= card.fields.size()) return false;
  *value = card.fields[card.next_field++];
  return !value->empty();
}

bool ParseNumber(const std::string &text, double *value) {
  *value = 0.0;
  if (!IsWholeNumber(text)) return false;
  double v = 0.0;
  if (!QenParseReal(text.c_str(), &v) || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

double CardTextReal(Card &card, const std::string &text, double fallback) {
  double v = 0.0;
  if (ParseNumber(text, &v)) return v;
  MarkBad(card, text);
  return fallback;
}

int CardTextInt(Card &card, const std::string &text, int fallback) {
  double v = 0.0;
  const bool number = ParseNumber(text, &v);
  // An id or count is a whole number: "1.7" is no node 1.
  const bool whole = number && v == std::trunc(v);
  if (whole && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
  // A card read by blanks may hold fields run together: the one out of
  // range is named.
  const bool token = !card.fixed && card.text.compare(card.token, text.size(), text) == 0;
  MarkBad(card, whole && token ? OutOfRangeText(card.text, card.token, card.token + text.size(), card.widths) : text,
          number);
  return fallback;
}

std::string OutOfRangeText(const std::string &card, std::size_t start, std::size_t end, CardWidths w) {
  const std::string written = card.substr(start, end - start);
  // A card with commas is read by the fields between them.
  if (card.find(',') != std::string::npos || !w.widths || w.count <= 0) return written;
  std::size_t at = 0;
  for (int k = 0; at < end; ++k) {
    const std::size_t width = static_cast<std::size_t>(w.widths[k < w.count ? k : w.count - 1]);
    const std::size_t a = std::max(at, start), b = std::min(at + width, end);
    double v = 0.0;
    if (a < b && b - a < written.size() && ParseNumber(card.substr(a, b - a), &v) && (v > INT_MAX || v < INT_MIN))
      return card.substr(a, b - a);
    at += width;
  }
  return written;
}

int CardInt(Card &card, int fallback) {
  std::string v;
  return CardNext(card, &v) ? CardTextInt(card, v, fallback) : fallback;
}

double CardReal(Card &card, double fallback) {
  std::string v;
  return CardNext(card, &v) ? CardTextReal(card, v, fallback) : fallback;
}

double CardIdReal(Card &card, double fallback) {
  std::string v;
  if (!CardNext(card, &v)) return fallback;
  double id = 0.0;
  // Out of range as a whole number is out of range as an id, and named so.
  if (ParseNumber(v, &id) && id == std::trunc(id) && (id > INT_MAX || id < INT_MIN))
    return CardTextInt(card, v, static_cast<int>(fallback));
  return CardTextReal(card, v, fallback);
}

bool CardNear(Card &card, bool numberFirst, std::string *value) {
  // A fixed card's field is a field, whatever its first character.
  if (card.fixed) return CardNext(card, value);
  const std::string &t = card.text;
  std::size_t i = card.cursor;
  const std::size_t end = card.cursor + 10;
  while (i < t.size() && i < end && IsBlank(t[i])) ++i;
  if (i >= t.size() || i >= end) return false;
  if (numberFirst && !IsDigit(t[i]) && !IsSign(t[i]) && t[i] != '.') return false;
  return NextToken(card, value);
}

bool ReadElementLine(const std::string &line, DynaElement *e, std::string *badText, CardWidths widths) {
  Card c = MakeCard(line, widths);
  int fields[6] = {0, 0, 0, 0, 0, 0};
  bool fourth = false;
  for (int k = 0; k < 6; ++k) {
    std::string v;
    if (!CardNext(c, &v)) continue;
    fields[k] = CardTextInt(c, v);
    fourth = k == 5;
  }
  if (c.bad) {
    if (badText) *badText = c.bad_text;
    return false;
  }
  e->id = fields[0];
  e->part_id = fields[1];
  for (int k = 0; k < 4; ++k) e->nodes[k] = fields[k + 2];
  e->node_count = fourth && e->nodes[3] != e->nodes[2] ? 4 : 3;
  if (e->node_count == 3) e->nodes[3] = 0;
  return true;
}
