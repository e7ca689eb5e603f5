// Entry of the frontal equation solver: scratch files, work arrays and the
// passes of one step.
#include <algorithm>
#include <climits>
#include <new>

#include "frontal.h"
#include "solver_ops.h"
#include "solver_tables.h"

namespace {

// One entry of an OpenDirect list: the number that ends the file name, the channel it is opened
// on, and the code returned when the open fails.
struct ScratchFile {
  int file, channel, code;
  // The partition stream moves whole runs of blocks in one transfer and is
  // read back only when the front does not fit: it goes to its file.
  bool file_only = false;
  long long slot = 0;  // memory bytes per record, 0: the whole record
};

void ReleaseWork(solver_run *run, FrontalWork *w) {
  frontal_release(run, w->mpcflag);
  frontal_release(run, w->ncode);
  frontal_release(run, w->loadflag);
  frontal_release(run, w->fixflag);
}

// All four arrays are tried and the last failing code is reported. Arrays that did get memory are
// not freed here: the exit guard in frontal_solve releases them. frontal_set_state must have run
// before, since nnode sizes ncode.
int AllocateWork(solver_run *run, FrontalWork *w) {
  const int nelem = run->commons.nelem, nnode = run->frontal.nnode;
  int rc = 0, r = 0;
  if ((r = frontal_create(run, 807, w->ncode, {nelem, nnode}))) rc = r;
  if ((r = frontal_create(run, 808, w->fixflag, {nelem}))) rc = r;
  if ((r = frontal_create(run, 808, w->loadflag, {nelem}))) rc = r;
  if ((r = frontal_create(run, 809, w->mpcflag, {nelem}))) rc = r;
  if (rc) {
    frontal_free(run, {});
    frontal_free(run, {"ERROR IN ALLOCATION OF MEMORY IN SOLVER - MAIN"});
    frontal_free(run, {"MERROR =", rc});
    frontal_free(run, {});
  }
  return rc;
}

// Flag 1 counts record lengths in four-byte words, so 1368 bytes become 342. The lengths passed in
// are multiples of 4, so the division drops nothing.
long long RecordLength(long long bytes, int flag) { return flag == 1 ? bytes / 4 : bytes; }

// Opens every file of the list (all are tried); the code of the last failure.
int OpenDirect(solver_run *run, const std::string &base, std::initializer_list<ScratchFile> files,
               std::initializer_list<long long> bytes) {
  const int flag = run->frontal.record_length_flag;
  int rc = 0;
  auto b = bytes.begin();
  for (const ScratchFile &f : files) {
    const std::string name = frontal_file_name(base, f.file);
    // The two lists are walked in parallel with no check of their sizes: the caller gives one byte
    // length per file, in the same order.
    const long long length = RecordLength(*b++, flag);
    const int r = f.file_only ? chan_open_scratch_file(run, f.channel, name, length, flag)
                              : chan_open_scratch_slots(run, f.channel, name, length, flag, f.slot);
    if (r) rc = f.code;
  }
  return rc;
}

// Step 1 saves the element loads in eload2 and later steps copy them back into rload, so each step
// starts from the same loads. The transposed connectivity lnods2(element, node) is built in step 1
// alone and kept for the later ones.
void CopyLoads(solver_run *run, int istep) {
  solver_geometry_data &g = run->geometry_data;
  SolverArray<double> &rload = run->boundary_conditions.rload;
  const int nelem = run->commons.nelem, nevab = run->commons.nevab;
  for (int e = 1; e <= nelem; ++e)
    for (int i = 1; i <= nevab; ++i) {
      if (istep == 1)
        g.eload2(i, e) = rload(i, e);
      else
        rload(i, e) = g.eload2(i, e);
    }
  if (istep != 1) return;
  for (int e = 1; e <= nelem; ++e)
    for (int j = 1; j <= g.lnods.size(1) && j <= g.lnods2.size(2); ++j) g.lnods2(e, j) = g.lnods(j, e);
}

}  // namespace

// Sets channels and sizes for plain elements of at most 9 nodes. It runs before AllocateWork,
// which reads nnode, and again in Passes before mpc, which can raise nnode; Passes then recomputes
// the record lengths that depend on it.
void frontal_set_state(solver_run *run) {
  FrontalState &fs = run->frontal;
  fs.ioread = 1;
  fs.iowrite = 2;
  fs.nout = SOLVER_SUMMARY;
  fs.nelem = run->commons.nelem;
  fs.ndof = 2;
  fs.nf6 = CH_STIFFNESS;
  fs.nfload = CH_LOAD;
  fs.lblk = FRONTAL_BLOCK;
  fs.nfpart = CH_PARTITIONS;
  fs.nfmpc4 = CH_MPC4;
  fs.idp = 1;
  fs.nfeq = CH_EQUATIONS;
  fs.nfres1 = CH_RESULTS;
  fs.nfmpc1 = CH_MPC1;
  fs.nfmpc3 = CH_MPC3;
  fs.nnode = 9;
  fs.lrecpre = fs.nnode * fs.ndof + 2;
  fs.int_words = 1;
  fs.nfpre = CH_PREFRONT;
  fs.nfmpc2 = CH_MPC2;
  fs.nfmt = fs.nout;
  const int ne = fs.nnode * fs.ndof;
  // With 9 nodes and 2 degrees ne is 18, so the packed triangle of a symmetric stiffness matrix
  // holds 18 * 19 / 2 = 171 values.
  fs.ndim6 = ne * (ne + 1) / 2;
  fs.ldimload = FRONTAL_NRHS * ne;
}

namespace {

// The prefront file has its own switch because it is opened and filled in step 1 and has to
// outlive the steps in between. The four constraint files exist only when there are constraint
// equations.
void CloseScratch(solver_run *run, bool prefront, bool mpc) {
  if (prefront) chan_close(run, CH_PREFRONT, CHAN_DELETE);
  for (int ch : {CH_STIFFNESS, CH_PARTITIONS, CH_EQUATIONS, CH_LOAD, CH_RESULTS, CH_CONSTRAINTS})
    chan_close(run, ch, CHAN_DELETE);
  if (mpc)
    for (int ch : {CH_MPC1, CH_MPC2, CH_MPC3, CH_MPC4}) chan_close(run, ch, CHAN_DELETE);
}

// Variables of the largest element of the mesh: the stiffness and load
// records of smaller ones are zeros past their own values, and memory keeps
// no more of each record than the largest one fills.
int MeshVariables(solver_run *run) {
  const solver_geometry_data &g = run->geometry_data;
  int n = 0;
  for (int e = 1; e <= run->commons.nelem && n < 9; ++e) {
    const int type = g.ntype(e);
    // Types outside these four count as 9 nodes, the upper bound, and the loop ends as soon as 9
    // is reached.
    n = std::max(n, type == 1 || type == 2 || type == 4 || type == 5 ? ntype_to_nodes_number(type) : 9);
  }
  return 2 * n;
}

// A pass with the code and summary line of its own allocation failures:
// memory that runs out in its working lists ends it the same way.
struct Pass {
  const char *text;
  int code;
};
const Pass kTransf = {"ERROR IN ALLOCATION OF MEMORY IN SOLVER - TRANSF", 900};
const Pass kMpc = {"ERROR IN ALLOCATION OF MEMORY IN SOLVER - MPC", 800};
const Pass kRewFlags = {"ERROR IN ALLOCATION OF MEMORY IN REW_FLAGS", 9012};
const Pass kPrefr = {"ERROR IN ALLOCATION OF MEMORY IN PREFR", 825};
const Pass kSfront = {"ERROR IN DATA ALLOCATION IN SFRONT - 0 -", 828};
const Pass kResol = {"ERROR IN ALLOCATION OF MEMORY IN RESOL - 1 - ", 841};
const Pass kGlores = {"ERROR IN MEMORY ALLOCATION IN GLORES - 1 -", 846};

template <class F>
int Run(solver_run *run, const Pass &pass, F f) {
  // The passes keep working lists in standard containers, which throw when memory runs out. The
  // exception is turned into a status code here, so Passes handles it like any other failure.
  try {
    return f();
  } catch (const std::bad_alloc &) {
    run->out_of_memory = 1;
    frontal_block(run, pass.text, pass.code, true);
    return pass.code;
  }
}

// Steps 3 to 13 of a solve; the work arrays exist.
int Passes(solver_run *run, FrontalWork *w, int istep, const std::string &base, int memory_size,
           int lbuf) {
  FrontalState &fs = run->frontal;
  const int kfron = run->commons.kfron;
  int ne = 9 * fs.ndof;
  // With at most 4 nodes per element nv is 8, so a stiffness record keeps 8 * 36 = 288 bytes in
  // memory, while its full length stays 8 * 171 = 1368 bytes.
  const long long nv = MeshVariables(run);
  int rc = OpenDirect(run, base,
                      {{2, CH_STIFFNESS, 811, false, 8 * nv * (nv + 1) / 2}, {3, CH_LOAD, 812, false, 8 * nv}},
                      {8LL * ne * (ne + 1) / 2, 8LL * FRONTAL_NRHS * ne});
  if (chan_open(run, CH_CONSTRAINTS, frontal_file_name(base, 4), CHAN_SCRATCH)) rc = 813;
  if (rc) {
    frontal_open_failure(run, rc, false);
    return rc;
  }
  CopyLoads(run, istep);
  w->nmpc = run->geometry_data.number_of_mpc_points;
  if ((rc = Run(run, kTransf, [&] { return transf(run, w); }))) return rc;
  solver_array_fill(w->mpcflag, 0);
  // Puts nnode back to 9 before the constraint files are sized and mpc starts to enlarge it.
  frontal_set_state(run);
  if (w->nmpc != 0) {
    // Room for 20 external master nodes on top of the element's 9 gives m = 58 variables, or 58 *
    // 59 / 2 = 1711 stiffness values. The first record is 8 * 9 + 176 = 248 bytes, which is 62
    // integers: 4 header words, 29 nodes and 29 codes.
    const int m = (fs.nnode + 20) * fs.ndof;
    rc = OpenDirect(run, base, {{5, CH_MPC1, 815}, {6, CH_MPC2, 816}, {7, CH_MPC3, 817}, {8, CH_MPC4, 818}},
                    {8LL * fs.nnode + 176, 8LL * m * (m + 1) / 2, 8LL * FRONTAL_NRHS * m,
                     8LL * FRONTAL_NRHS * m});
    if (rc) {
      frontal_open_failure(run, rc, true);
      return rc;
    }
    if ((rc = Run(run, kMpc, [&] {
      mpc(run, w, &rc);
      return rc;
    }))) return rc;
    // mpc may have raised nnode, so both record lengths are taken from its new value. With 11
    // nodes lrecmpc becomes 26 and lrecpre 24.
    fs.lrecmpc = 2 * fs.nnode + 4;
    fs.lrecpre = fs.nnode * fs.ndof + 2;
    if ((rc = Run(run, kRewFlags, [&] {
      rew_flags(run, w, &rc);
      return rc;
    }))) return rc;
  }
  // Recomputed because the prefront and result records must hold the widest element, external
  // master nodes included.
  ne = fs.nnode * fs.ndof;
  if (lbuf <= 0) lbuf = frontal_buffer_length(kfron, ne, memory_size);
  const long long list_length = static_cast<long long>(fs.nnode + 1) * fs.nelem;
  if (istep == 1 && OpenDirect(run, base, {{9, CH_PREFRONT, 819}}, {4LL * ne + 8})) rc = 819;
  int r = OpenDirect(run, base, {{10, CH_EQUATIONS, 820}, {11, CH_PARTITIONS, 821, true}, {12, CH_RESULTS, 822}},
                     {4096, 4096, 8LL * FRONTAL_NRHS * ne});
  if (r) rc = r;
  if (rc) {
    frontal_open_failure(run, rc, false);
    return rc;
  }
  // The prefront depends on the mesh and is made once; later steps reuse its file, which
  // frontal_solve deletes after the last step.
  if (istep == 1 && (rc = Run(run, kPrefr, [&] { return prefr(run, w, kfron, list_length); }))) return rc;
  if ((rc = Run(run, kSfront, [&] { return sfront(run, w, kfron, lbuf); }))) return rc;
  if ((rc = Run(run, kResol, [&] { return resol(run, w, kfron, lbuf); }))) return rc;
  return Run(run, kGlores, [&] { return glores(run, w); });
}

}  // namespace

void frontal_remove_scratch(solver_run *run) { CloseScratch(run, true, true); }

std::string frontal_file_name(const std::string &base, int file) {
  std::string b = base.substr(0, std::min<std::size_t>(base.size(), SOLVER_TEXT));
  while (!b.empty() && b.back() == ' ') b.pop_back();
  return b + std::to_string(file);
}

// Estimates the buffer from the packed front, one packed element and two front lengths, with a
// larger multiple for small fronts. For kfron 600 and ne 18 the sum is 180300 + 171 + 1200 =
// 181671, times 10 is 1816710. The result is at least 300000 and is capped at INT_MAX; the sums
// are 64-bit so that a large front does not overflow first.
int frontal_buffer_length(int kfron, int ne, int memory_size) {
  long long n = kfron;
  long long s = n * (n + 1) / 2 + static_cast<long long>(ne) * (ne + 1) / 2 + 2 * n;
  if (n <= 500)
    s *= 20;
  else if (n <= 1000)
    s *= 10;
  else if (n <= 1500)
    s *= 5;
  long long lbuf = std::max(128LL * memory_size, s);
  lbuf = std::max(lbuf, 300000LL);
  return static_cast<int>(std::min<long long>(lbuf, INT_MAX));
}

int frontal_solve(solver_run *run, int istep, const std::string &scratch_base, int memory_size,
                  int record_length_flag, int lbuf) {
  FrontalState &fs = run->frontal;
  fs.record_length_flag = record_length_flag == 1 ? 1 : 0;
  frontal_set_state(run);
  fs.transfer_failed = 0;
  fs.live_bytes = 0;
  fs.peak_bytes = 0;
  fs.bytes_file10 = 0;
  fs.bytes_file11 = 0;
  fs.eql_squares = 0.0;
  fs.update_flops = 0.0;
  fs.update_seconds = 0.0;
  FrontalWork w{};
  // Set up before the first allocation, so the work arrays are released on each way out, also
  // after a partly failed AllocateWork.
  const auto release = frontal_on_exit([&] { ReleaseWork(run, &w); });
  int status = AllocateWork(run, &w);
  if (status == 0) {
    status = Passes(run, &w, istep, scratch_base, memory_size, lbuf);
    // A transfer can fail without the pass that asked for it returning an error, so the flag is
    // checked even when the passes report success.
    if (status == 0 && fs.transfer_failed) status = FRONTAL_TRANSFER;
    // A deferred scratch file that could not be created keeps its open code.
    if (status == FRONTAL_TRANSFER && fs.transfer_failed > 1) status = fs.transfer_failed;
    if (status == 0) CloseScratch(run, istep == run->commons.nstep, w.nmpc != 0);
  }
  // A failed solve ends the run: its scratch files, the prefront's included,
  // can be gigabytes and must not stay in the user's directory.
  if (status != 0) frontal_remove_scratch(run);
  return status;
}

// Passes 0 as the buffer length, which makes Passes derive it from the front width and
// memory_size.
void frt_interface(solver_run *run, int *status, int istep, const std::string &scratch_base, int memory_size,
                   int record_length_flag) {
  *status = frontal_solve(run, istep, scratch_base, memory_size, record_length_flag, 0);
}
