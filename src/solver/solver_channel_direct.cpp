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
  return ch->fp && ch->record_bytes > 0 ? ch : nullptr;
}

// Byte offset of a record; false when it does not fit a file offset.
bool RecordOffset(const solver_channel *ch, long long record, long long bytes, off_t *offset) {
  if (record < 1 || bytes < 0 || bytes > ch->record_bytes) return false;
  long long limit = static_cast<long long>(~0ULL >> 1);
  if (record - 1 > (limit - ch->record_bytes) / ch->record_bytes) return false;
  *offset = static_cast<off_t>((record - 1) * ch->record_bytes);
  return true;
}

}  // namespace

int chan_open_direct(solver_run *run, int unit, const std::string &path, long long length, int words) {
  if (!run || unit < 0 || unit >= SOLVER_CHANNELS) return EBADF;
  long long bytes = words == 1 ? length * 4 : length;
  if (bytes <= 0) return EINVAL;
  chan_close(run, unit, CHAN_KEEP);
  errno = 0;
  int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) return errno ? errno : EIO;
  std::FILE *fp = fdopen(fd, "r+b");
  if (!fp) {
    int rc = errno ? errno : EIO;
    close(fd);
    return rc;
  }
  solver_channel *ch = &run->file_io_numbers.channels[unit];
  ch->fp = fp;
  ch->read_only = 0;
  ch->writing = 0;
  ch->path = path;
  ch->record_bytes = bytes;
  ch->written = 0;
  ch->write_failed = 0;
  return 0;
}

int chan_write_direct(solver_run *run, int unit, long long record, const void *data, long long bytes) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t offset = 0;
  if (!ch || !RecordOffset(ch, record, bytes, &offset)) return EINVAL;
  // A record is always whole: a shorter one is padded with zeros.
  std::vector<char> padded;
  const char *p = static_cast<const char *>(data);
  if (bytes < ch->record_bytes) {
    padded.assign(static_cast<size_t>(ch->record_bytes), 0);
    if (bytes > 0) std::memcpy(padded.data(), data, static_cast<size_t>(bytes));
    p = padded.data();
    bytes = ch->record_bytes;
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

int chan_read_direct(solver_run *run, int unit, long long record, void *data, long long bytes) {
  solver_channel *ch = DirectChannel(run, unit);
  off_t offset = 0;
  if (!ch || !RecordOffset(ch, record, bytes, &offset)) return EINVAL;
  char *p = static_cast<char *>(data);
  long long done = 0;
  while (done < bytes) {
    ssize_t n = pread(fileno(ch->fp), p + done, static_cast<size_t>(bytes - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 && errno ? errno : EIO;
    done += n;
  }
  return 0;
}
