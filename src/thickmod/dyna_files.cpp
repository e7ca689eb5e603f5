// The files the deck reading opens: how a file is opened, the table of
// files read and their names in messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "dyna_internal.h"

namespace {

// What a file that is no regular file is, or null for a regular one.
const char *NotRegularKind(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// True when the file is refused. For a regular file both outputs stay as they were, which lets
// OpenDeckFile tell a refusal from a failed fstat by the empty cause.
bool Refused(const struct stat &st, std::string *cause, bool *notRegular) {
  const char *kind = NotRegularKind(st.st_mode);
  if (!kind) return false;
  *notRegular = true;
  *cause = std::string("is ") + kind + ", not a regular file";
  return true;
}

// A list of names or ids: up to five, then how many more.
template <class T, class Text>
std::string ShortList(const std::vector<T> &items, Text text) {
  std::string list;
  // Seven ids 1 to 7 give "1, 2, 3, 4, 5 and 2 more"; exactly five are listed with nothing after
  // them.
  const std::size_t shown = items.size() < 5 ? items.size() : 5;
  for (std::size_t k = 0; k < shown; ++k) list += (k ? ", " : "") + text(items[k]);
  if (shown < items.size()) list += " and " + std::to_string(items.size() - shown) + " more";
  return list;
}

}  // namespace

// The caller owns the stream and closes it. On null, *cause says why: with *notRegular set it is a
// phrase that follows the name ("is a FIFO, ..."), otherwise the system's reason, and MainDyna2QEN
// picks " " or ": " to join it accordingly.
std::FILE *OpenDeckFile(const char *name, std::string *cause, bool *notRegular) {
  *notRegular = false;
  cause->clear();
  // Looked at before it is opened: a FIFO would block the open, a device
  // may give an endless line.
  struct stat st {};
  if (stat(name, &st) != 0) {
    *cause = std::strerror(errno);
    return nullptr;
  }
  if (Refused(st, cause, notRegular)) return nullptr;
  // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since the stat, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *cause = std::strerror(errno);
    return nullptr;
  }
  // The name may have been given to another file in between.
  if (fstat(fd, &st) != 0 || Refused(st, cause, notRegular)) {
    // An empty cause means fstat itself failed, so errno is still its own; it has to be read
    // before close, which may change it.
    if (cause->empty()) *cause = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // Not blocking was wanted for the open alone; the reads go by the ordinary mode.
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // On success the stream takes over the descriptor and fclose closes it; on failure it is still
  // ours to close.
  std::FILE *f = fdopen(fd, "rb");
  if (!f) {
    const int error = errno;
    close(fd);
    // No memory for the stream is no unreadable file.
    if (error == ENOMEM) throw std::bad_alloc();
    *cause = std::strerror(error);
  }
  return f;
}

// Peeks at up to four bytes and goes back to where the stream stood, so the first line is still
// read whole. Null means no such encoding was recognised, or that the stream cannot tell or
// restore its position.
const char *UnreadEncoding(std::FILE *stream) {
  const long at = std::ftell(stream);
  if (at < 0) return nullptr;
  unsigned char b[4] = {1, 1, 1, 1};
  const std::size_t n = std::fread(b, 1, sizeof b, stream);
  // A file shorter than four bytes leaves the end-of-file mark set by this peek.
  std::clearerr(stream);
  if (std::fseek(stream, at, SEEK_SET) != 0) return nullptr;
  // UTF-32 is tested before UTF-16, since its little-endian mark FF FE 00 00 begins with the
  // UTF-16 mark FF FE.
  if (n == 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                 (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)))
    return "UTF-32";
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return "UTF-16";
  // Without a mark: an ASCII character of four bytes, or of two, the zero
  // bytes after or before it.
  const auto ascii = [](unsigned char c) { return c > 0 && c < 0x80; };
  if (n == 4 && ((ascii(b[0]) && !b[1] && !b[2] && !b[3]) || (!b[0] && !b[1] && !b[2] && ascii(b[3]))))
    return "UTF-32";
  // "*K" is 2A 00 4B 00 here and 00 2A 00 4B in the big-endian test; with only two or three bytes
  // read, the first pair decides.
  const bool little = ascii(b[0]) && b[1] == 0 && (n < 4 || (ascii(b[2]) && b[3] == 0));
  const bool big = b[0] == 0 && ascii(b[1]) && (n < 4 || (b[2] == 0 && ascii(b[3])));
  return n >= 2 && (little || big) ? "UTF-16" : nullptr;
}

int EncodingFault(Dyna *dyna, const char *file, const char *encoding) {
  DynaFault &f = dyna->fault;
  // The fault is of the whole file, so no line is given. The text repeats the file name because
  // DynaMessage prints this code by its default case, which shows the text alone.
  f.line = 0;
  SetFaultField(f.file, sizeof f.file, file);
  SetShownField(f.text, sizeof f.text,
                ConsoleText(file) + " is " + encoding + " text: save it as UTF-8 or ASCII");
  return DYNA_TEXT_ENCODING;
}

// Device and inode together identify a file whatever its name; on failure the outputs are left
// untouched.
bool FileIdentity(std::FILE *stream, unsigned long long *device, unsigned long long *inode) {
  struct stat st {};
  if (!stream || fstat(fileno(stream), &st) != 0) return false;
  *device = static_cast<unsigned long long>(st.st_dev);
  *inode = static_cast<unsigned long long>(st.st_ino);
  return true;
}

// Asks what stands under the name now, which MainDyna2QEN compares with the stream's identity
// before it unlinks the output.
bool NameIdentity(const char *name, unsigned long long *device, unsigned long long *inode) {
  struct stat st {};
  if (stat(name, &st) != 0) return false;
  *device = static_cast<unsigned long long>(st.st_dev);
  *inode = static_cast<unsigned long long>(st.st_ino);
  return true;
}

// Gives the file's index in the table, or -1 when memory runs out. A file already there under
// another name keeps its first record and name.
int AddDynaFile(Dyna *dyna, const char *name, unsigned long long device, unsigned long long inode, int deck) {
  if (!dyna->files && !(dyna->files = QenNew<DynaFileTable>())) return -1;
  DynaFileTable *t = dyna->files;
  for (int i = 0; i < t->count; ++i) {
    const DynaFile &f = t->records[i];
    // Zero for both means the identity is unknown; such files are not matched and each gets a
    // record of its own.
    if ((device || inode) && f.device == device && f.inode == inode) return i;
  }
  const std::string text = name ? name : "";
  char *copy = QenNew<char>(text.size() + 1);
  // string::copy writes no terminator, so the extra byte must already be zero as QenNew hands it
  // over.
  if (copy) text.copy(copy, text.size());
  DynaFile *f = copy ? AppendRecord(&t->records, &t->count) : nullptr;
  if (!f) {
    // No record holds the copy yet; free accepts null when the copy was what failed.
    std::free(copy);
    return -1;
  }
  f->name = copy;
  f->device = device;
  f->inode = inode;
  f->deck = deck;
  return t->count - 1;
}

std::string FilesRead(const Dyna *dyna) {
  std::vector<const char *> names;
  for (int i = 0; dyna->files && i < dyna->files->count; ++i) names.push_back(dyna->files->records[i].name);
  return ShortList(names, [](const char *n) { return ConsoleText(n); });
}

std::string IdList(const std::vector<int> &ids) {
  return ShortList(ids, [](int id) { return std::to_string(id); });
}

namespace {

// One id gives "part 3", two give "parts 3, 4".
std::string PartsText(const std::vector<int> &ids) {
  if (ids.empty()) return "no part";
  return (ids.size() == 1 ? "part " : "parts ") + IdList(ids);
}

}  // namespace

// An empty result sends DynaMessage on to the fault's own text; any other is printed in its place.
std::string DynaMeshCause(const Dyna *dyna, int code) {
  if (!dyna->files || dyna->files->count == 0) return std::string();
  // Only these codes name files and parts; a run out of memory builds no text.
  if (code != DYNA_NO_MESH_NAME && code != DYNA_NO_MESH_ELEMENT && code != DYNA_NO_MESH_NODE &&
      code != DYNA_PART_NOT_IN_MESH)
    return std::string();
  const std::string files = FilesRead(dyna);
  const std::string punch = "the punch names " + PartsText(PunchPartIds(dyna));
  const std::string mesh = PartsText(MeshPartIds(dyna));
  switch (code) {
    case DYNA_NO_MESH_NAME:
      // Record 0 is the deck, which ReadDynFile adds before reading and whose line count it stores
      // afterwards.
      if (dyna->files->records[0].lines == 0) return "NO_DYNA_INPUT_FILE2: " + files + " is empty";
      if (dyna->files->count == 1)
        return "NO_DYNA_INPUT_FILE2: " + files + " names no mesh file and holds no *NODE or *ELEMENT_SHELL keyword";
      return "NO_DYNA_INPUT_FILE2: no file read (" + files + ") holds a *NODE or *ELEMENT_SHELL keyword";
    case DYNA_NO_MESH_ELEMENT:
      // Without a table no shell element was read at all; with one, the message sets the punch's
      // parts against those the elements do have.
      if (!dyna->element_table)
        return "NO_MESH_ELEMENT: the files read (" + files + ") hold no shell element; " + punch;
      return "NO_MESH_ELEMENT: " + punch + ", and the shell elements of the files read (" + files + ") are of " + mesh;
    case DYNA_NO_MESH_NODE:
      return "NO_MESH_NODE: the files read (" + files + ") hold shell elements of " + mesh + " but no node; " + punch;
    case DYNA_PART_NOT_IN_MESH:
      return "PART_NOT_IN_MESH: the punch's *SET_PART_LIST names part " + std::string(dyna->fault.text) +
             ", of which the files read (" + files + ") hold no shell element; theirs are of " + mesh;
    default:
      // The check at the top lets only the four codes above through.
      return std::string();
  }
}
