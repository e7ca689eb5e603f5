// The cause of a failed solve, from the solver's summary file.
#include "solver_cause.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <vector>

#include "working_files.h"

namespace {

constexpr std::size_t kLongestCause = 600;

// Lines the solver writes before it starts on the model: no message.
const char *const kSetUpLines[] = {"Vell_3D version number", "Vell_3D Input File", "Maximum number of",
                                   "Maximum front width",    "Curved binder analysis", "Auto-boundary conditions",
                                   "Advanced stress-strain",  "Linear strain calculation", "Auto bending is"};

// A summary line without its line end and outer blanks.
std::string Trimmed(const std::string &line) {
  const std::size_t from = line.find_first_not_of(" \t\r");
  if (from == std::string::npos) return std::string();
  return line.substr(from, line.find_last_not_of(" \t\r") - from + 1);
}

bool StartsWith(const std::string &text, const char *head) { return text.rfind(head, 0) == 0; }

std::string Lowered(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsSetUp(const std::string &line) {
  for (const char *s : kSetUpLines)
    if (StartsWith(line, s)) return true;
  return false;
}

bool IsClosing(const std::string &line) { return StartsWith(Lowered(line.substr(0, 6)), "merror"); }

// Numbers the message before them lists: how many, or -1 for a text line.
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

bool IsRule(const std::string &line) { return line.find_first_not_of("=-*") == std::string::npos; }

bool ReadLines(const std::string &path, std::vector<std::string> *lines) {
  std::FILE *f = OpenInputStream(path, "rb");
  if (!f) return false;
  std::string line;
  for (int c; (c = std::getc(f)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    lines->push_back(Trimmed(line));
    line.clear();
  }
  if (!line.empty()) lines->push_back(Trimmed(line));
  std::fclose(f);
  return true;
}

// A message and how many numbers are listed after it.
struct Message {
  std::string text;
  int numbers;
};

// A line that goes on with the sentence of the line before.
bool GoesOn(const std::string &before, const std::string &line) {
  return before.back() == '.' || before.back() == ':' || std::islower(static_cast<unsigned char>(line[0]));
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

// What the user changes for a status, when the run's input can mend it.
std::string WhatToChange(int status, const std::string &output_path) {
  switch (status) {
    case 19:
    case 191:
    case 511:
      return "the binder does not cover the part; use a binder that reaches beyond the part on every side";
    case 2713:
      return output_path + ", left by an earlier run, is read-only; remove it or make it writable";
    default:
      return std::string();
  }
}

}  // namespace

std::string SummaryCause(const std::string &summary_path) {
  std::vector<std::string> lines;
  if (!ReadLines(summary_path, &lines)) return std::string();
  std::size_t end = lines.size();
  while (end > 0 && !IsClosing(lines[end - 1])) --end;
  if (end == 0) return std::string();
  // Back from the closing line to the blank line before the messages; the
  // numbers met on the way are listed after the message above them.
  std::vector<Message> messages;
  int numbers = 0;
  for (std::size_t i = end - 1; i > 0; --i) {
    const std::string &line = lines[i - 1];
    if (line.empty()) {
      if (!messages.empty()) break;
      continue;
    }
    const int n = NumbersOnLine(line);
    if (n >= 0) {
      numbers += n;
    } else if (!IsRule(line) && !IsSetUp(line)) {
      messages.push_back(Message{line, numbers});
      numbers = 0;
    }
  }
  std::reverse(messages.begin(), messages.end());
  return Joined(messages);
}

std::string SolverStatusCause(int status, const std::string &input_path, const std::string &output_path) {
  const std::string summary = input_path.size() >= 3 ? input_path.substr(0, input_path.size() - 3) + "sum" : "";
  const std::string cause = summary.empty() ? std::string() : SummaryCause(summary);
  if (cause.empty()) return std::string();
  const std::string change = WhatToChange(status, output_path);
  return " (" + summary + ": " + cause + ")" + (change.empty() ? "" : ": " + change);
}
