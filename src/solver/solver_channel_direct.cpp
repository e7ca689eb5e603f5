// Direct-access binary records of the numbered channels.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "solver_channel.h"
#include "solver_run.h"
#include "working_files.h"

void solver_chunk_free::operator()(char *p) const {
  if (p) munmap(p, size);
}

namespace {

solver_channel *DirectChannel(solver_run *run, int unit) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return nullptr;
  solver_channel *ch = &run->file_io_numbers.channels[unit];
  return ch->direct && ch->record_bytes > 0 ? ch : nullptr;
}

// Byte offset of a record; false when it does not fit a file offset.
bool RecordOffset(const solver_channel *ch, long long record, long long bytes, off_t *offset) {
  if (record < 1 || bytes < 0 || bytes > ch->record_bytes) return false;
  long long limit = static_cast<long long>(~0ULL >> 1);
  if (record - 1 > (limit - ch->record_bytes) / ch->record_bytes) return false;
  *offset = static_cast<off_t>((record - 1) * ch->record_bytes);
  return true;
}

// The file of a direct channel, made on first need.
int OpenFile(solver_channel *ch) {
  if (ch->fp) return 0;
  if (ch->refuse_file) return EACCES;
  errno = 0;
  int read_only = 0;
  int fd = ch->unnamed ? CreateUnnamedFile(ch->path) : OpenOwnFile(ch->path, &read_only);
  if (fd < 0) return errno ? errno : EIO;
  if (read_only) {
    close(fd);
    return EACCES;
  }
  std::FILE *fp = fdopen(fd, "r+b");
  if (!fp) {
    int rc = errno ? errno : EIO;
    close(fd);
    return rc;
  }
  ch->fp = fp;
  return 0;
}

int WriteFile(solver_channel *ch, off_t offset, const char *p, long long bytes) {
  if (int rc = OpenFile(ch)) {
    ch->open_failed = 1;
    return rc;
  }
  long long done = 0;
  while (done < bytes) {
    ssize_t n = pwrite(fileno(ch->fp), p + done, static_cast<size_t>(bytes - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 && errno ? errno : EIO;
    done += n;
  }
  return 0;
}

int ReadFile(solver_channel *ch, off_t offset, char *p, long long bytes) {
  // A record never written reads as the end of a file would.
  if (!ch->fp) return EIO;
  long long done = 0;
  while (done < bytes) {
    ssize_t n = pread(fileno(ch->fp), p + done, static_cast<size_t>(bytes - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 && errno ? errno : EIO;
    done += n;
  }
  return 0;
}

// Chunks are whole huge pages where the system has them: a page fault per
// 4 KB of records costs more than the copy.
constexpr long long kChunkBytes = 2LL << 20;

// Mapped memory comes cleared; a chunk starts on a chunk boundary so that
// it can be made of huge pages.
solver_chunk NewChunk(long long bytes) {
  const size_t size = static_cast<size_t>((bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes);
  const size_t align = static_cast<size_t>(kChunkBytes);
  void *raw = mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return solver_chunk();
  char *base = static_cast<char *>(raw);
  char *p = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(base) + align - 1) & ~(uintptr_t(align) - 1));
  if (p > base) munmap(base, static_cast<size_t>(p - base));
  if (base + align > p) munmap(p + size, static_cast<size_t>(base + align - p));
#ifdef MADV_HUGEPAGE
  madvise(p, size, MADV_HUGEPAGE);
#endif
  return solver_chunk(p, solver_chunk_free{size});
}

long long ChunkRecords(const solver_channel *ch) { return std::max(1LL, kChunkBytes / ch->slot_bytes); }

// The memory slot of the record at byte offset; null when it is not in memory.
char *MemoryRecord(solver_channel *ch, off_t offset) {
  if (offset + ch->record_bytes > ch->memory_bytes) return nullptr;
  const long long record = offset / ch->record_bytes, per = ChunkRecords(ch);
  return ch->memory[static_cast<size_t>(record / per)].get() + (record % per) * ch->slot_bytes;
}

// Room in memory for the record at byte offset, within the run's budget;
// false once a record did not fit.
bool MemoryRoom(solver_run *run, solver_channel *ch, off_t offset) {
  const long long end = offset + ch->record_bytes;
  if (end <= ch->memory_bytes) return true;
  if (ch->memory_full) return false;
  const long long cost = (end - ch->memory_bytes) / ch->record_bytes * ch->slot_bytes;
  if (cost > run->scratch_budget - run->scratch_memory) {
    ch->memory_full = 1;
    return false;
  }
  const long long per = ChunkRecords(ch);
  const size_t chunks = static_cast<size_t>((end / ch->record_bytes + per - 1) / per);
  while (ch->memory.size() < chunks) {
    solver_chunk c = NewChunk(per * ch->slot_bytes);
    if (!c) {
      ch->memory_full = 1;
      return false;
    }
    ch->memory.push_back(std::move(c));
  }
  run->scratch_memory += cost;
  if (run->scratch_memory > run->scratch_peak) run->scratch_peak = run->scratch_memory;
  const long long skipped = ch->memory_bytes;
  ch->memory_bytes = end;
  // Records passed over read as zeros, as a file's hole would.
  for (long long at = skipped; at < offset; at += ch->record_bytes)
    std::memset(MemoryRecord(ch, static_cast<off_t>(at)), 0, static_cast<size_t>(ch->slot_bytes));
  return true;
}

bool ZeroFrom(const char *p, long long from, long long to) {
  for (long long i = from; i < to; ++i)
    if (p[i] != 0) return false;
  return true;
}

// A record into memory: 0 when it went there, 1 when it goes to the file
// (the memory part is then final), EINVAL for bytes past a slot that are not
// zeros where the record cannot go to the file.
int PutRecord(solver_run *run, solver_channel *ch, off_t offset, const char *data, long long bytes) {
  if (bytes > ch->slot_bytes && !ZeroFrom(data, ch->slot_bytes, bytes)) {
    if (offset + ch->record_bytes <= ch->memory_bytes) return EINVAL;
    ch->memory_full = 1;
    return 1;
  }
  if (!MemoryRoom(run, ch, offset)) return 1;
  char *to = MemoryRecord(ch, offset);
  const long long n = std::min(bytes, ch->slot_bytes);
  if (n > 0) std::memcpy(to, data, static_cast<size_t>(n));
  std::memset(to + n, 0, static_cast<size_t>(ch->slot_bytes - n));
  return 0;
}

// A record from memory, zeros past its slot; false when it is not there.
bool GetRecord(solver_channel *ch, off_t offset, char *data, long long bytes) {
  const char *from = MemoryRecord(ch, offset);
  if (!from) return false;
  const long long n = std::min(bytes, ch->slot_bytes);
  if (n > 0) std::memcpy(data, from, static_cast<size_t>(n));
  if (bytes > n) std::memset(data + n, 0, static_cast<size_t>(bytes - n));
  return true;
}

}  // namespace

namespace {

int OpenDirect(solver_run *run, int unit, const std::string &path, long long length, int words, bool memory,
               long long slot, bool unnamed) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return EBADF;
  long long bytes = words == 1 ? length * 4 : length;
  if (bytes <= 0) return EINVAL;
  chan_close(run, unit, CHAN_KEEP);
  solver_channel *ch = &run->file_io_numbers.channels[unit];
  ch->path = path;
  ch->unnamed = unnamed ? 1 : 0;
  ch->refuse_file = unit != 0 && run->hooks.fail_open_channel == unit ? 1 : 0;
  memory = memory && run->scratch_budget > 0;
  // Without memory the file is opened now, as every record goes there.
  if (!memory) {
    if (int rc = OpenFile(ch)) {
      ch->path.clear();
      ch->unnamed = 0;
      return rc;
    }
  }
  ch->direct = 1;
  ch->open_failed = 0;
  ch->memory_full = !memory;
  ch->memory_bytes = 0;
  ch->read_only = 0;
  ch->writing = 0;
  ch->record_bytes = bytes;
  ch->slot_bytes = slot > 0 && slot < bytes ? slot : bytes;
  ch->written = 0;
  ch->write_failed = 0;
  return 0;
}

}  // namespace

int chan_open_direct(solver_run *run, int unit, const std::string &path, long long length, int words) {
  return OpenDirect(run, unit, path, length, words, true, 0, false);
}

int chan_open_direct_slots(solver_run *run, int unit, const std::string &path, long long length, int words,
                           long long slot_bytes) {
  return OpenDirect(run, unit, path, length, words, true, slot_bytes, false);
}

int chan_open_direct_file(solver_run *run, int unit, const std::string &path, long long length, int words) {
  return OpenDirect(run, unit, path, length, words, false, 0, false);
}

int chan_open_scratch_slots(solver_run *run, int unit, const std::string &path, long long length, int words,
                            long long slot_bytes) {
  return OpenDirect(run, unit, path, length, words, true, slot_bytes, true);
}

int chan_open_scratch_file(solver_run *run, int unit, const std::string &path, long long length, int words) {
  return OpenDirect(run, unit, path, length, words, false, 0, true);
}

bool chan_direct_open_failed(const solver_run *run, int unit) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return false;
  const solver_channel &ch = run->file_io_numbers.channels[unit];
  return ch.direct && ch.open_failed;
}

bool chan_direct_release(solver_run *run, solver_channel *ch, int disposition) {
  bool ok = true;
  // A file without a name cannot be read once closed: nothing to keep.
  if (disposition == CHAN_KEEP && ch->memory_bytes > 0 && !ch->unnamed) {
    ch->written = 1;
    if (ch->slot_bytes == ch->record_bytes) {
      const long long chunk = ChunkRecords(ch) * ch->record_bytes;
      for (size_t c = 0; c < ch->memory.size() && ok; ++c) {
        const long long at = static_cast<long long>(c) * chunk;
        ok = WriteFile(ch, at, ch->memory[c].get(), std::min(chunk, ch->memory_bytes - at)) == 0;
      }
    } else {
      std::vector<char> record(static_cast<size_t>(ch->record_bytes));
      for (long long at = 0; at < ch->memory_bytes && ok; at += ch->record_bytes) {
        GetRecord(ch, static_cast<off_t>(at), record.data(), ch->record_bytes);
        ok = WriteFile(ch, static_cast<off_t>(at), record.data(), ch->record_bytes) == 0;
      }
    }
  }
  run->scratch_memory -= ch->memory_bytes / ch->record_bytes * ch->slot_bytes;
  std::vector<solver_chunk>().swap(ch->memory);
  ch->memory_bytes = 0;
  ch->memory_full = 0;
  return ok;
}

int chan_write_direct(solver_run *run, int unit, long long record, const void *data, long long bytes) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t offset = 0;
  if (!ch || !RecordOffset(ch, record, bytes, &offset)) return EINVAL;
  // A record is always whole: a shorter one is padded with zeros.
  const int put = PutRecord(run, ch, offset, static_cast<const char *>(data), bytes);
  if (put != 1) return put;
  std::vector<char> padded;
  const char *p = static_cast<const char *>(data);
  if (bytes < ch->record_bytes) {
    padded.assign(static_cast<size_t>(ch->record_bytes), 0);
    if (bytes > 0) std::memcpy(padded.data(), data, static_cast<size_t>(bytes));
    p = padded.data();
    bytes = ch->record_bytes;
  }
  return WriteFile(ch, offset, p, bytes);
}

int chan_read_direct(solver_run *run, int unit, long long record, void *data, long long bytes) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t offset = 0;
  if (!ch || !RecordOffset(ch, record, bytes, &offset)) return EINVAL;
  char *p = static_cast<char *>(data);
  if (GetRecord(ch, offset, p, bytes)) return 0;
  return ReadFile(ch, offset, p, bytes);
}

namespace {

// The channel and the offset of the first of count records of `bytes`.
solver_channel *RecordRun(solver_run *run, int unit, long long first, long long count, long long bytes,
                          off_t *offset) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t last = 0;
  if (!ch || count < 1 || bytes != ch->record_bytes || !RecordOffset(ch, first, bytes, offset) ||
      !RecordOffset(ch, first + count - 1, bytes, &last))
    return nullptr;
  return ch;
}

}  // namespace

int chan_write_direct_records(solver_run *run, int unit, long long first, long long count, const void *data,
                              long long bytes) {
  off_t offset = 0;
  solver_channel *ch = RecordRun(run, unit, first, count, bytes, &offset);
  if (!ch) return EINVAL;
  const char *p = static_cast<const char *>(data);
  // The records in memory come first; the rest reach the file in one go.
  long long r = 0;
  for (; r < count; ++r) {
    const int put = PutRecord(run, ch, static_cast<off_t>(offset + r * bytes), p + r * bytes, bytes);
    if (put == EINVAL) return put;
    if (put) break;
  }
  return r < count ? WriteFile(ch, offset + r * bytes, p + r * bytes, (count - r) * bytes) : 0;
}

int chan_read_direct_records(solver_run *run, int unit, long long first, long long count, void *data,
                             long long bytes) {
  off_t offset = 0;
  solver_channel *ch = RecordRun(run, unit, first, count, bytes, &offset);
  if (!ch) return EINVAL;
  char *p = static_cast<char *>(data);
  long long r = 0;
  while (r < count && GetRecord(ch, static_cast<off_t>(offset + r * bytes), p + r * bytes, bytes)) ++r;
  return r < count ? ReadFile(ch, offset + r * bytes, p + r * bytes, (count - r) * bytes) : 0;
}
