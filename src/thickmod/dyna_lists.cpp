// Keyword readers of lists: node sets and load curves, whose cards run up
// to the next keyword line or the ruler of a comment block.
#include <climits>
#include <cstdlib>

#include "dyna_internal.h"

namespace {

// Reads node set and load curve blocks into the tables of Dyna. Each block reader takes the first
// card as a header with the id, finds or appends the record, gathers the following cards in
// vectors and copies these to arrays the record keeps. Node cards are split by CardNumbers, curve
// points by the Card readers. A block without a first card is skipped with 0, while a bad value
// ends the read with a fault.
bool IsIdSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Each nonzero number of the card as one id: zeros pad set cards and are
// no nodes.
bool CardIds(const std::string &card, std::vector<int> *ids, std::string *bad) {
  std::vector<long long> numbers;
  // With signs off a '-' is no digit, so "-5" fails the card; values that pass are at most
  // INT_MAX, which the cast to int below relies on.
  if (!CardNumbers(card, false, &numbers, bad)) return false;
  for (const long long v : numbers)
    if (v != 0) ids->push_back(static_cast<int>(v));
  return true;
}

}  // namespace

bool CardNumbers(const std::string &card, bool signs, std::vector<long long> *values, std::string *bad) {
  std::size_t i = 0;
  while (i < card.size()) {
    if (IsIdSeparator(card[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    bool digits = true, negative = signs && card[i] == '-';
    // The sign is skipped before counting, so a lone "-" has count 0 and is refused.
    if (signs && (card[i] == '-' || card[i] == '+')) ++i;
    long long v = 0;
    std::size_t count = 0;
    for (; i < card.size() && !IsIdSeparator(card[i]); ++i, ++count) {
      digits = digits && card[i] >= '0' && card[i] <= '9';
      // Growth stops once v passes INT_MAX, so a long run of digits cannot overflow: 99999999999
      // stays at 9999999999 while the loop goes on to the end of the number.
      if (digits && v <= INT_MAX) v = v * 10 + (card[i] - '0');
    }
    if (!digits || count == 0) {
      *bad = card.substr(start, i - start);
      return false;
    }
    if (v > INT_MAX) {
      *bad = OutOfRangeText(card, start, i, kDeckCard);
      return false;
    }
    values->push_back(negative ? -v : v);
  }
  return true;
}

int NodeList(Dyna *dyna, DeckReader &r, std::vector<int> *ids) {
  std::string bad;
  while (NextListCard(r, false)) {
    if (!CardIds(r.line, ids, &bad)) return NumberFault(dyna, bad, r.line_number, r.name);
  }
  return 0;
}

int SetNodeListBlock(Dyna *dyna, DeckReader &r) {
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  const int id = CardInt(c);
  if (c.bad) return CheckedCard(dyna, r, c);
  DynaNodeSet *set = FindOrAddNodeSet(dyna, id);
  if (!set) return DYNA_NO_MEMORY;
  std::vector<int> ids;
  const int rc = NodeList(dyna, r, &ids);
  if (rc != 0) return rc;
  int *array = nullptr;
  // The new array exists before the old one is freed; a set found again has its nodes replaced,
  // not extended.
  if (!CopyToArray(ids, &array)) return DYNA_NO_MEMORY;
  std::free(set->node_ids);
  set->node_ids = array;
  set->node_count = static_cast<int>(ids.size());
  return 0;
}

int CurveData(Dyna *dyna, DeckReader &r, DynaCurve *curve) {
  std::vector<double> xs, ys;
  while (NextListCard(r, true)) {
    Card p = MakeCard(r.line, kPointCard);
    xs.push_back(CardReal(p));
    ys.push_back(CardReal(p));
    if (p.bad) return CheckedCard(dyna, r, p);
  }
  if (xs.size() > static_cast<std::size_t>(INT_MAX)) return DYNA_NO_MEMORY;
  // point_count is set only after both copies succeed, so it is never raised for a curve lacking
  // its y array.
  if (!CopyToArray(xs, &curve->x) || !CopyToArray(ys, &curve->y)) return DYNA_NO_MEMORY;
  curve->point_count = static_cast<int>(xs.size());
  return 0;
}

int DefineCurveBlock(Dyna *dyna, DeckReader &r) {
  if (!FirstCard(r)) return 0;
  Card c = MakeCard(r.line, kDeckCard);
  if (!dyna->curves) dyna->curves = QenNew<DynaCurveTable>();
  if (!dyna->curves) return DYNA_NO_MEMORY;
  DynaCurve *curve = AppendRecord(&dyna->curves->records, &dyna->curves->count);
  if (!curve) return DYNA_NO_MEMORY;
  // The scales are set before the card is read, because a field CardNear does not find keeps its
  // value.
  curve->sfa = 1.0;
  curve->sfo = 1.0;
  curve->id = CardInt(c);
  std::string v;
  if (CardNear(c, true, &v)) curve->sidr = CardTextInt(c, v);
  double *reals[] = {&curve->sfa, &curve->sfo, &curve->offa, &curve->offo};
  for (double *field : reals) {
    if (CardNear(c, true, &v)) *field = CardTextReal(c, v, *field);
  }
  curve->data_type = CardInt(c);
  if (c.bad) return CheckedCard(dyna, r, c);
  return CurveData(dyna, r, curve);
}
