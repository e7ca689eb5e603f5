// Lines and data cards of the keyword files.
#include <cctype>
#include <cstring>

#include "dyna_internal.h"
#include "textio.h"

namespace {

const int kTen[] = {10};
const int kTwenty[] = {20};
const int kNodeWidths[] = {8, 16, 16, 16, 8, 8};
const int kEight[] = {8};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsFreeSeparator(char c) { return IsBlank(c) || c == ','; }

std::string Trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// One complete decimal number: sign, digits with an optional point, an
// optional exponent with letter E or D.
bool IsWholeNumber(const std::string &s) {
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < n && IsDigit(s[i])) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

// Fields of the line by the widths; false when one is neither blank nor
// one whole number.
bool SplitFixed(const std::string &line, CardWidths w, std::vector<std::string> *fields) {
  std::size_t pos = 0;
  for (int k = 0; pos < line.size(); ++k) {
    const std::size_t width = static_cast<std::size_t>(w.widths[k < w.count ? k : w.count - 1]);
    std::string f = Trim(line.substr(pos, width));
    if (!f.empty() && !IsWholeNumber(f)) return false;
    fields->push_back(f);
    pos += width;
  }
  return true;
}

// The free card's next token from the cursor, which moves past it.
bool NextToken(Card &card, std::string *value) {
  const std::string &t = card.text;
  std::size_t i = card.cursor;
  while (i < t.size() && IsFreeSeparator(t[i])) ++i;
  if (i >= t.size()) {
    card.cursor = t.size();
    return false;
  }
  std::size_t start = i;
  while (i < t.size() && !IsFreeSeparator(t[i])) ++i;
  *value = t.substr(start, i - start);
  card.cursor = i;
  return true;
}

}  // namespace

const CardWidths kDeckCard = {kTen, 1};
const CardWidths kPointCard = {kTwenty, 1};
const CardWidths kNodeCard = {kNodeWidths, 6};
const CardWidths kElementCard = {kEight, 1};

bool DynaReadLine(std::FILE *stream, std::string *line) {
  line->clear();
  if (!stream) return false;
  int c = 0;
  bool any = false;
  while ((c = std::getc(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (c == '\n' && !line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

bool IsKeywordLine(const std::string &line) { return !line.empty() && line[0] == '*'; }
bool IsCommentLine(const std::string &line) { return !line.empty() && line[0] == '$'; }
bool StartsWith(const std::string &line, const char *prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}
bool IsRulerLine(const std::string &line) { return StartsWith(line, "$---+----1"); }
bool IsBlankLine(const std::string &line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

Card MakeCard(const std::string &line, CardWidths widths) {
  Card card;
  card.text = line;
  if (line.find(',') == std::string::npos) {
    card.fixed = SplitFixed(line, widths, &card.fields);
    if (!card.fixed) card.fields.clear();
  }
  return card;
}

bool CardNext(Card &card, std::string *value) {
  if (!card.fixed) return NextToken(card, value);
  if (card.next_field >= card.fields.size()) return false;
  *value = card.fields[card.next_field++];
  return !value->empty();
}

int CardInt(Card &card, int fallback) {
  std::string v;
  return CardNext(card, &v) ? QenToInt(v.c_str()) : fallback;
}

double CardReal(Card &card, double fallback) {
  std::string v;
  return CardNext(card, &v) ? QenToReal(v.c_str()) : fallback;
}

bool CardNear(Card &card, bool digitFirst, std::string *value) {
  // A fixed card's field is a field, whatever its first character.
  if (card.fixed) return CardNext(card, value);
  const std::string &t = card.text;
  std::size_t i = card.cursor;
  const std::size_t end = card.cursor + 10;
  while (i < t.size() && i < end && IsFreeSeparator(t[i])) ++i;
  if (i >= t.size() || i >= end) return false;
  if (digitFirst && !IsDigit(t[i])) return false;
  return NextToken(card, value);
}

bool CardAtEnd(const Card &card) {
  for (std::size_t i = card.cursor; i < card.text.size(); ++i) {
    if (!IsFreeSeparator(card.text[i])) return false;
  }
  return true;
}
