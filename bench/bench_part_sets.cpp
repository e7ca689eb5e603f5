// The punch's part set joined through *SET_PART_ADD sets: a chain of adds
// each adding the next, given once or in two forms, and levels of adds
// that share their sets (each of a level's two sets adds both of the
// next). Each set is expanded once, so the time grows with the sets, not
// with the paths through them or the sizes of their expansions. And the
// punch's set under a run of rulers before its card: the run is decided
// once, so the time grows with the rulers, not with their square.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "dyna.h"

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const char kRuler[] = "$---+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8\n";

void AddCard(std::FILE *f, int id, int a, int b) {
  std::fprintf(f, "*SET_PART_ADD\n%10d\n%10d", id, a);
  if (b > 0) std::fprintf(f, "%10d", b);
  std::fprintf(f, "\n");
}

// Set 1 adds 2, which adds 3, ... up to a list of part 2.
File ChainDeck(int sets) {
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n%s$             PUNCH\n%s", kRuler, kRuler);
  for (int k = 1; k < sets; ++k) AddCard(f.get(), k, k + 1, 0);
  std::fprintf(f.get(), "*SET_PART_LIST\n%10d\n%10d\n*END\n", sets, 2);
  return f;
}

// The chain with each set given twice, as two adds of the next set and of
// a list of its own, the two lists naming the same part of the set's own
// (parts 10 apart, so that no two join into one run of ids): each set's
// expansion grows with the chain below it, but the two definitions share
// all of it but their lists, so the time and memory grow with the sets.
File ChainInTwoFormsDeck(int sets) {
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n%s$             PUNCH\n%s", kRuler, kRuler);
  for (int k = 1; k < sets; ++k) {
    AddCard(f.get(), k, k + 1, sets + k);
    AddCard(f.get(), k, k + 1, 2 * sets + k);
    std::fprintf(f.get(), "*SET_PART_LIST\n%10d\n%10d\n*SET_PART_LIST\n%10d\n%10d\n", sets + k, 10 * k,
                 2 * sets + k, 10 * k);
  }
  std::fprintf(f.get(), "*SET_PART_LIST\n%10d\n%10d\n*END\n", sets, 10 * sets);
  return f;
}

// Set 1 adds both sets of level 1; the two sets of each level add both of
// the next; the last level's two are lists of parts 2 and 3.
File SharedDeck(int levels) {
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n%s$             PUNCH\n%s", kRuler, kRuler);
  AddCard(f.get(), 1, 2, 3);
  for (int level = 1; level < levels; ++level)
    for (int k = 0; k < 2; ++k) AddCard(f.get(), 2 * level + k, 2 * level + 2, 2 * level + 3);
  std::fprintf(f.get(), "*SET_PART_LIST\n%10d\n%10d\n*SET_PART_LIST\n%10d\n%10d\n*END\n", 2 * levels, 2,
               2 * levels + 1, 3);
  return f;
}

// Set 1 given twice: a list of `parts` parts, shuffled, and an add of set
// 2, the same list in order. The list's ids are kept in one pass, so the
// time grows with the parts, as for the list alone.
File LongListInTwoFormsDeck(int parts) {
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n%s$             PUNCH\n%s", kRuler, kRuler);
  AddCard(f.get(), 1, 2, 0);
  for (int set : {1, 2}) {
    std::fprintf(f.get(), "*SET_PART_LIST\n%10d\n", set);
    for (int k = 0; k < parts; ++k) {
      // Every part once, in a scattered order for set 1: 7919 is prime.
      const long long part = set == 1 ? (7919LL * k) % parts + 1 : k + 1;
      std::fprintf(f.get(), "%10lld%s", 2 * part, k % 8 == 7 || k + 1 == parts ? "\n" : "");
    }
  }
  std::fprintf(f.get(), "*END\n");
  return f;
}

// Rulers in a row and a comment line that names a tool before the set's
// id card: column guides of the set, read once.
File RulerDeck(int rulers) {
  File f(std::tmpfile());
  if (!f) return f;
  std::fprintf(f.get(), "*KEYWORD\n%s$             PUNCH\n%s*SET_PART_LIST\n", kRuler, kRuler);
  for (int k = 0; k < rulers; ++k) std::fputs(kRuler, f.get());
  std::fprintf(f.get(), "$ punch parts of op20\n");
  std::fprintf(f.get(), "%10d\n%10d%10d\n*END\n", 7, 2, 3);
  return f;
}

void ReadDeck(benchmark::State &state, std::FILE *deck, int parts) {
  if (!deck) {
    state.SkipWithError("no scratch file");
    return;
  }
  for (auto _ : state) {
    std::rewind(deck);
    Dyna *dyna = CreateDyna();
    const int rc = ReadDynFile(dyna, deck, DYNA_CLASS_PUNCH);
    const bool joined = rc == 0 && dyna->part_list && dyna->part_list->set_part_count == parts;
    DestroyDyna(dyna);
    if (!joined) {
      state.SkipWithError("the set's parts not joined");
      return;
    }
  }
}

void BM_PartSetChain(benchmark::State &state) {
  File deck = ChainDeck(static_cast<int>(state.range(0)));
  ReadDeck(state, deck.get(), 1);
}

void BM_PartSetChainInTwoForms(benchmark::State &state) {
  const int sets = static_cast<int>(state.range(0));
  File deck = ChainInTwoFormsDeck(sets);
  ReadDeck(state, deck.get(), sets);
}

void BM_PartSetSharedAdds(benchmark::State &state) {
  File deck = SharedDeck(static_cast<int>(state.range(0)));
  ReadDeck(state, deck.get(), 2);
}

void BM_PartSetLongListInTwoForms(benchmark::State &state) {
  const int parts = static_cast<int>(state.range(0));
  File deck = LongListInTwoFormsDeck(parts);
  ReadDeck(state, deck.get(), parts);
}

void BM_RulersBeforeACard(benchmark::State &state) {
  File deck = RulerDeck(static_cast<int>(state.range(0)));
  ReadDeck(state, deck.get(), 2);
}

}  // namespace

BENCHMARK(BM_RulersBeforeACard)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartSetChain)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartSetChainInTwoForms)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartSetSharedAdds)->Arg(28)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartSetLongListInTwoForms)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
