#ifndef QEN_SOLVER_SUMMARY_H
#define QEN_SOLVER_SUMMARY_H
// The solver's own account of a failed solve, read back from its summary
// file, for the console lines of both programs.

#include <string>
#include <vector>

// Of the lines before the summary's closing "merror=" line, the paragraph
// of the last failure message: its message lines, blanks squeezed, parted
// by "; " (by a blank where a sentence goes on), each given once; a list of
// numbers under a message (the nodes it names) counted after it; the run's
// set-up lines, rules and lines that only point back to the summary left
// out; at most 600 characters. Empty when the file cannot be read, has no
// closing line or holds no failure message.
std::string SolverSummaryCause(const std::string &summary_path);

// The numbers listed under the messages of that paragraph (the nodes they
// name), in the summary's order; none where the file gives no cause.
std::vector<long> SolverSummaryNumbers(const std::string &summary_path);

// The element of the last "zero or negative area for element number N"
// line of a solver file (thickmod's solver writes it to its debug file):
// N, the solver's own number from 1; 0 when the file has no such line.
int SolverFoldedElement(const std::string &path);

#endif
