// The cause of a failed solve, from the solver's summary file.
#include "solver_summary.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "working_files.h"

namespace {

constexpr std::size_t kLongestCause = 600;

// A summary line trimmed, its runs of blanks made one.
std::string Squeezed(const std::string &line) {
  std::string out;
  for (char ch : line) {
    const bool blank = ch == ' ' || ch == '\t' || ch == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : ch);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool StartsWith(const std::string &text, const char *head) { return text.rfind(head, 0) == 0; }

std::string Lowered(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lines the solver writes before it starts on the model.
bool IsSetUp(const std::string &line) {
  static const char *const kSetUp[] = {"Vell_3D version number", "Vell_3D Input File", "Maximum number of",
                                       "Maximum front width", "Curved binder analysis", "Auto-boundary conditions",
                                       "Advanced stress-strain", "Linear strain calculation", "Auto bending is"};
  for (const char *s : kSetUp)
    if (StartsWith(line, s)) return true;
  return false;
}

// Lines that only point back to the summary, repeat the status, head the
// input listing or rule off a message; the run's set-up lines; and the
// release failures, which leave the status as it was.
bool SaysNothing(const std::string &line) {
  static const char *const kNothing[] = {"Please check the summary file", "listing of data cards", "DEALLOCATE",
                                         "deallocate"};
  if (line.empty() || StartsWith(line, "merror") || StartsWith(line, "MERROR")) return true;
  if (line.find_first_not_of("=-*") == std::string::npos || IsSetUp(line)) return true;
  for (const char *n : kNothing)
    if (line.find(n) != std::string::npos) return true;
  return false;
}

// A line of one of the solver's failure messages: most carry a word such
// as "error" or "stopped"; the others are known by their start.
bool IsErrorLine(const std::string &line) {
  static const char *const kMarks[] = {"error", "fatal", "stopped", "stop!", "singularity", "failure", "failed"};
  static const char *const kStarts[] = {
      "user-defined stress-strain curve is not", "two or more sliding directions", "some nodes detected outside",
      "the binder is too small", "too small bending radius", "too large front width", "twisting or connectivity",
      "wrong ", "zero or illegal number", "zero or negative area", "please update input file"};
  if (SaysNothing(line)) return false;
  const std::string low = Lowered(line);
  for (const char *m : kMarks)
    if (low.find(m) != std::string::npos) return true;
  for (const char *m : kStarts)
    if (StartsWith(low, m)) return true;
  return false;
}

// Numbers a message lists under it: how many on the line, or -1 for a
// line of text.
int NumbersOnLine(const std::string &line) {
  int count = 0;
  bool in_number = false;
  for (char c : line) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit && c != ' ' && c != '-' && c != '+') return -1;
    if (digit && !in_number) ++count;
    in_number = digit;
  }
  return count;
}

bool ReadLines(const std::string &path, std::vector<std::string> *lines) {
  std::FILE *f = OpenInputStream(path, "rb");
  if (!f) return false;
  std::string line;
  for (int c; (c = std::getc(f)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    lines->push_back(Squeezed(line));
    line.clear();
  }
  if (!line.empty()) lines->push_back(Squeezed(line));
  std::fclose(f);
  return true;
}

// A message and how many numbers are listed under it.
struct Message {
  std::string text;
  int numbers;
};

// A line that goes on with the sentence of the line before.
bool GoesOn(const std::string &before, const std::string &line) {
  const char end = before.back();
  return end == '.' || end == ':' || end == ',' || end == '-' || std::islower(static_cast<unsigned char>(line[0]));
}

// The messages parted by "; " (by a blank where a sentence goes on), each
// list counted after its message: of nodes when the messages speak of
// nodes. A message the summary repeats is given once.
std::string Joined(const std::vector<Message> &messages) {
  bool nodes = false;
  for (const Message &m : messages) nodes = nodes || Lowered(m.text).find("node") != std::string::npos;
  std::string text, last;
  std::set<std::string> given;
  for (const Message &m : messages) {
    if (!given.insert(m.text).second && m.numbers == 0) continue;
    if (!text.empty()) text += GoesOn(last, m.text) ? " " : "; ";
    last = m.text;
    text += m.text;
    if (m.numbers > 0) text += ", " + std::to_string(m.numbers) + (nodes ? " nodes listed" : " numbers listed");
  }
  // One console line, however much the summary says.
  return text.size() > kLongestCause ? text.substr(0, kLongestCause) + " ..." : text;
}

}  // namespace

namespace {

// The lines of the summary's last failure paragraph before its closing
// "merror=" line: [*from, *to); false when it has none.
bool LastFailure(const std::vector<std::string> &lines, std::size_t *from, std::size_t *to) {
  std::size_t end = lines.size();
  while (end > 0 && !StartsWith(lines[end - 1], "merror")) --end;
  if (end == 0) return false;
  --end;
  std::size_t last = end;
  while (last > 0 && !IsErrorLine(lines[last - 1])) --last;
  if (last == 0) return false;
  *from = last - 1;
  *to = last;
  while (*from > 0 && !lines[*from - 1].empty()) --*from;
  while (*to < end && !lines[*to].empty()) ++*to;
  return true;
}

}  // namespace

std::string SolverSummaryCause(const std::string &summary_path) {
  std::vector<std::string> lines;
  std::size_t from = 0, to = 0;
  if (!ReadLines(summary_path, &lines) || !LastFailure(lines, &from, &to)) return std::string();
  std::vector<Message> messages;
  for (std::size_t i = from; i < to; ++i) {
    const std::string &line = lines[i];
    const int n = NumbersOnLine(line);
    if (n > 0 && !messages.empty())
      messages.back().numbers += n;
    else if (n < 0 && !SaysNothing(line))
      messages.push_back(Message{line, 0});
  }
  return Joined(messages);
}

std::vector<long> SolverSummaryNumbers(const std::string &summary_path) {
  std::vector<std::string> lines;
  std::vector<long> numbers;
  std::size_t from = 0, to = 0;
  if (!ReadLines(summary_path, &lines) || !LastFailure(lines, &from, &to)) return numbers;
  bool message = false;
  for (std::size_t i = from; i < to; ++i) {
    const std::string &line = lines[i];
    const int n = NumbersOnLine(line);
    if (n < 0 && !SaysNothing(line)) message = true;
    if (n <= 0 || !message) continue;
    const char *p = line.c_str();
    while (*p) {
      char *end = nullptr;
      const long v = std::strtol(p, &end, 10);
      if (end == p) {
        ++p;
        continue;
      }
      numbers.push_back(v);
      p = end;
    }
  }
  return numbers;
}

int SolverFoldedElement(const std::string &path) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return 0;
  static const char kFolded[] = "zero or negative area for element number ";
  for (std::size_t i = lines.size(); i > 0; --i) {
    const std::size_t at = lines[i - 1].find(kFolded);
    if (at == std::string::npos) continue;
    const std::string number = lines[i - 1].substr(at + sizeof kFolded - 1);
    int n = 0;
    std::size_t k = 0;
    for (; k < number.size() && std::isdigit(static_cast<unsigned char>(number[k])) && n < 100000000; ++k)
      n = 10 * n + (number[k] - '0');
    return k > 0 && k == number.size() ? n : 0;
  }
  return 0;
}
