// Direct-access binary records of the numbered channels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "solver_channel.h"
#include "solver_run.h"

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

// The file of a direct channel, created on first need.
int OpenFile(solver_channel *ch) {
  if (ch->fp) return 0;
  errno = 0;
  int fd = open(ch->path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return errno ? errno : EIO;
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
  if (int rc = OpenFile(ch)) return rc;
  long long done = 0;
  while (done < bytes) {
    ssize_t n = pwrite(fileno(ch->fp), p + done, static_cast<size_t>(bytes - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 && errno ? errno : EIO;
    done += n;
  }
  return 0;
}

// Room in memory up to byte `end`, within the run's budget; false once a
// record did not fit.
bool MemoryRoom(solver_run *run, solver_channel *ch, long long end) {
  const long long held = static_cast<long long>(ch->memory.size());
  if (end <= held) return true;
  if (ch->memory_full) return false;
  if (end - held > run->scratch_budget - run->scratch_memory) {
    ch->memory_full = 1;
    return false;
  }
  ch->memory.resize(static_cast<size_t>(end));
  run->scratch_memory += end - held;
  return true;
}

}  // namespace

int chan_open_direct(solver_run *run, int unit, const std::string &path, long long length, int words) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return EBADF;
  long long bytes = words == 1 ? length * 4 : length;
  if (bytes <= 0) return EINVAL;
  chan_close(run, unit, CHAN_KEEP);
  solver_channel *ch = &run->file_io_numbers.channels[unit];
  ch->path = path;
  // Without a budget the file is opened now, as every record goes there.
  if (run->scratch_budget <= 0) {
    if (int rc = OpenFile(ch)) {
      ch->path.clear();
      return rc;
    }
  }
  ch->direct = 1;
  ch->memory_full = run->scratch_budget <= 0;
  ch->read_only = 0;
  ch->writing = 0;
  ch->record_bytes = bytes;
  ch->written = 0;
  ch->write_failed = 0;
  return 0;
}

bool chan_direct_release(solver_run *run, solver_channel *ch, int disposition) {
  bool ok = true;
  if (disposition == CHAN_KEEP && !ch->memory.empty()) {
    ch->written = 1;
    ok = WriteFile(ch, 0, ch->memory.data(), static_cast<long long>(ch->memory.size())) == 0;
  }
  run->scratch_memory -= static_cast<long long>(ch->memory.size());
  std::vector<char>().swap(ch->memory);
  ch->memory_full = 0;
  return ok;
}

int chan_write_direct(solver_run *run, int unit, long long record, const void *data, long long bytes) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t offset = 0;
  if (!ch || !RecordOffset(ch, record, bytes, &offset)) return EINVAL;
  const long long end = offset + ch->record_bytes;
  // A record is always whole: a shorter one is padded with zeros.
  if (MemoryRoom(run, ch, end)) {
    char *to = ch->memory.data() + offset;
    if (bytes > 0) std::memcpy(to, data, static_cast<size_t>(bytes));
    std::memset(to + bytes, 0, static_cast<size_t>(ch->record_bytes - bytes));
    return 0;
  }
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
  if (offset + ch->record_bytes <= static_cast<long long>(ch->memory.size())) {
    if (bytes > 0) std::memcpy(p, ch->memory.data() + offset, static_cast<size_t>(bytes));
    return 0;
  }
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
