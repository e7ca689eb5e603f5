// Converter entry: the fixed order of reading, selecting and writing, and
// the converter's messages.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console_text.h"
#include "dyna_internal.h"
#include "working_files.h"

namespace {

struct CodeText {
  int code;
  const char *text;
};

const CodeText kMessages[] = {
    {DYNA_NO_DECK_NAME, " --- NO_DYNA_INPUT_FILE1 ---\n"},
    {DYNA_DECK_NOT_OPENED, " --- NO_DYNA_INPUT_FILE1_OPENED ---\n"},
    {DYNA_NO_MESH_NAME, " --- NO_DYNA_INPUT_FILE2 ---\n"},
    {DYNA_MESH_NOT_OPENED, " --- NO_DYNA_INPUT_FILE2_OPENED ---\n"},
    {DYNA_KMI_NOT_OPENED, " --- NO_KMI_OUTPUT_FILE_OPENED ---\n"},
    {DYNA_NO_MEMORY, " --- NO_MEMORY_FOR_DYNA_STRUCTURE ---\n"},
    {DYNA_NO_MESH_ELEMENT, " --- NO_MESH_ELEMENT ---\n"},
    {DYNA_NO_MESH_NODE, " --- NO_MESH_NODE ---\n"},
    {DYNA_ELEMENT_NODE_NOT_FOUND, " --- ELEMENT_NODE_NOT_FOUND ---\n"},
    {DYNA_TWO_PART_SETS, " --- TWO_PART_SET_FOUND ---\n"},
    {DYNA_WRONG_LOCAL_NODE_ID, " --- WRONG_LOCAL_NODE_ID ---\n"},
    {DYNA_NO_SECTION_OR_MATERIAL, " --- NO_SECTION_OR_MATERIAL ---\n"},
    {DYNA_NO_HARDENING_CURVE, " --- NO_HARDENING_CURVE ---\n"},
    {DYNA_WRONG_MATERIAL_VALUE, " --- WRONG_MATERIAL_VALUE ---\n"},
    {DYNA_NOT_A_NUMBER, " --- NOT_A_NUMBER ---\n"},
    {DYNA_NO_PUNCH_PART, " --- NO_PUNCH_PART ---\n"},
    {DYNA_NOT_ORIENTABLE, " --- NOT_ORIENTABLE ---\n"},
    {DYNA_INCLUDE_NOT_A_MESH, " --- INCLUDE_NOT_A_MESH ---\n"},
    {DYNA_NODE_ID_TWICE, " --- NODE_ID_TWICE ---\n"},
    {DYNA_PART_NOT_IN_MESH, " --- PART_NOT_IN_MESH ---\n"},
    {DYNA_INCLUDE_CYCLE, " --- INCLUDE_CYCLE ---\n"},
    {DYNA_INCLUDE_TRANSFORM, " --- INCLUDE_TRANSFORM ---\n"},
    {DYNA_LINE_TOO_LONG, " --- LINE_TOO_LONG ---\n"},
    {DYNA_MATERIAL_NOT_READ, " --- MATERIAL_NOT_READ ---\n"},
    {DYNA_BLANK_PART_IN_PUNCH, " --- BLANK_PART_IN_PUNCH ---\n"},
    {DYNA_PART_SET_NOT_READ, " --- PART_SET_NOT_READ ---\n"},
    {DYNA_LONG_FORMAT, " --- LONG_FORMAT ---\n"},
    {DYNA_TOOL_IN_DOUBT, " --- TOOL_IN_DOUBT ---\n"},
    {DYNA_ID_OUT_OF_RANGE, " --- ID_OUT_OF_RANGE ---\n"},
    {DYNA_ELEMENT_FORM_NOT_READ, " --- ELEMENT_FORM_NOT_READ ---\n"},
    {DYNA_TEXT_ENCODING, " --- TEXT_ENCODING ---\n"},
};

const char kHead[] = " Failed to transfer from TORVANEX to QEN:\n";

// Names the file of a fault and its cause (as the console shows it).
int InFile(Dyna *dyna, int rc, const char *name, const std::string &cause) {
  SetFaultField(dyna->fault.file, sizeof dyna->fault.file, name);
  SetShownField(dyna->fault.text, sizeof dyna->fault.text, cause);
  return rc;
}

bool HoldsMesh(const Dyna *dyna) {
  for (int i = 0; dyna->files && i < dyna->files->count; ++i)
    if (dyna->files->records[i].mesh) return true;
  return false;
}

// Code 15 naming the solver input and the system's cause when it gives one.
int KmiFault(Dyna *dyna, const char *kmiName, const char *what, int error) {
  std::string cause = std::string(what) + ConsoleText(kmiName);
  if (error != 0) cause += std::string(": ") + std::strerror(error);
  return InFile(dyna, DYNA_KMI_NOT_OPENED, kmiName, cause.c_str());
}

}  // namespace

const char *MessageText(int code) {
  for (const CodeText &m : kMessages) {
    if (m.code == code) return m.text;
  }
  return nullptr;
}

void Message(int code) {
  const char *text = MessageText(code);
  if (!text) return;
  std::fputs(kHead, stdout);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// "&name" or "-&name": a field that names a *PARAMETER.
static bool IsParameterReference(const char *text) { return text[0] == '&' || (text[0] == '-' && text[1] == '&'); }

// The code's line without its closing " ---": " --- NAME".
static std::string CodeName(int code) {
  const char *text = MessageText(code);
  std::string name(text ? text : "");
  const std::size_t end = name.rfind(" ---");
  if (end != std::string::npos) name.erase(end);
  return name;
}

// The code's line with the cause after its name: " --- NAME: cause ---".
static void NamedMessage(int code, const char *cause) {
  if (!MessageText(code)) return;
  std::printf("%s%s: %s ---\n", kHead, CodeName(code).c_str(), cause);
}

void DynaMessage(const Dyna *dyna, int code) {
  const DynaFault *f = dyna ? &dyna->fault : nullptr;
  const std::string cause = dyna ? DynaMeshCause(dyna, code) : std::string();
  if (!cause.empty()) {
    std::printf("%s --- %s ---\n", kHead, ConsoleText(cause, cause.size()).c_str());
    std::fflush(stdout);
    return;
  }
  if (!f || !f->text[0]) {
    Message(code);
    return;
  }
  // The deck's names and words as the console shows them: each was escaped
  // and cut once as it was put in.
  const std::string file_text = ConsoleText(f->file, sizeof f->file), text_text = ConsoleText(f->text, sizeof f->text);
  const char *file = file_text.c_str(), *text = text_text.c_str();
  switch (code) {
    case DYNA_DECK_NOT_OPENED:
      std::printf("%s --- NO_DYNA_INPUT_FILE1_OPENED: %s%s ---\n", kHead, file, text);
      break;
    case DYNA_MESH_NOT_OPENED:
      std::printf("%s --- NO_DYNA_INPUT_FILE2_OPENED: %s: %s ---\n", kHead, file, text);
      break;
    case DYNA_TWO_PART_SETS:
      std::printf("%s --- %s (%s line %d) ---\n", kHead, text, file, f->line);
      break;
    case DYNA_NOT_A_NUMBER:
      std::printf("%s --- NOT_A_NUMBER: \"%s\" in %s line %d%s ---\n", kHead, text, file, f->line,
                  IsParameterReference(f->text) ? "; *PARAMETER values are not substituted" : "");
      break;
    case DYNA_ID_OUT_OF_RANGE:
      // Every whole-number field of the deck (an id, a count, a formulation) is a 32-bit one.
      std::printf("%s --- ID_OUT_OF_RANGE: \"%s\" in %s line %d is out of range: a whole number of the deck runs "
                  "%s ---\n",
                  kHead, text, file, f->line,
                  text[0] == '-' ? "down to -2147483648 (-2^31)" : "up to 2147483647 (2^31 - 1)");
      break;
    case DYNA_INCLUDE_NOT_A_MESH:
      std::printf("%s --- INCLUDE_NOT_A_MESH: %s %s ---\n", kHead, file, text);
      break;
    case DYNA_NODE_ID_TWICE:
      std::printf("%s --- NODE_ID_TWICE: %s: %s ---\n", kHead, file, text);
      break;
    case DYNA_NO_PUNCH_PART:
      std::printf("%s --- NO_PUNCH_PART: the mesh's elements belong to parts %s; name the punch's part with a *PART "
                  "under a \"$             PUNCH\" comment line ---\n",
                  kHead, text);
      break;
    case DYNA_INCLUDE_CYCLE:
      std::printf("%s --- INCLUDE_CYCLE: %s line %d includes %s ---\n", kHead, file, f->line, text);
      break;
    case DYNA_INCLUDE_TRANSFORM:
      std::printf("%s --- INCLUDE_TRANSFORM: %s line %d: %s ---\n", kHead, file, f->line, text);
      break;
    case DYNA_PART_SET_NOT_READ:
    case DYNA_LONG_FORMAT:
    case DYNA_TOOL_IN_DOUBT:
    case DYNA_ELEMENT_FORM_NOT_READ:
      std::printf("%s%s: %s line %d: %s ---\n", kHead, CodeName(code).c_str(), file, f->line, text);
      break;
    case DYNA_LINE_TOO_LONG:
      std::printf("%s --- LINE_TOO_LONG: %s line %d %s ---\n", kHead, file, f->line, text);
      break;
    default:
      NamedMessage(code, text);
  }
  std::fflush(stdout);
}

int DynaExitStatus(int code) {
  if (code != 0 && (code & 0xff) == 0) return 255;
  return code;
}

int MainDyna2QEN(const char *deckName, const char *kmiName, Dyna *dyna, int targetTool) {
  if (!dyna) return DYNA_NO_MEMORY;
  if (!deckName || !*deckName) return DYNA_NO_DECK_NAME;
  std::string cause;
  bool notRegular = false;
  DynaStream deck(OpenDeckFile(deckName, &cause, &notRegular));
  // The line names the deck and why it was not read: the system's reason,
  // or what stands under its name (a FIFO, a device, a directory).
  if (!deck) return InFile(dyna, DYNA_DECK_NOT_OPENED, deckName, (notRegular ? " " : ": ") + cause);
  int rc = ReadDynFile(dyna, deck.get(), targetTool, deckName);
  deck.reset();
  if (rc != 0) return rc;
  if (!HoldsMesh(dyna)) return DYNA_NO_MESH_NAME;
  rc = ReadMeshFiles(dyna);
  if (rc != 0 || !kmiName || !*kmiName) return rc;
  std::FILE *kmi = CreateNewStream(kmiName, "w");
  if (!kmi) return KmiFault(dyna, kmiName, "", errno);
  unsigned long long device = 0, inode = 0;
  const bool known = FileIdentity(kmi, &device, &inode);
  rc = WriteKmiFile(dyna, kmi, deckName, kmiName);
  // A solver input cut short (disk full) must not pass for a whole one.
  const bool failed = std::ferror(kmi) != 0;
  const int writeError = errno;
  const bool closed = std::fclose(kmi) == 0;
  if ((!closed || failed) && rc == 0) rc = KmiFault(dyna, kmiName, "could not write ", closed ? writeError : errno);
  // A refused conversion leaves no empty or cut solver input: the file this
  // run made goes, and only it (another put under the name since stays).
  unsigned long long nowDevice = 0, nowInode = 0;
  if (rc != 0 && known && NameIdentity(kmiName, &nowDevice, &nowInode) && nowDevice == device && nowInode == inode)
    unlink(kmiName);
  return rc;
}

int mainForDyna2QEN(const char *deckName, int targetTool, int unitCode, const char *kmiName, Dyna *dyna) {
  SetUnitFactors(dyna, unitCode);
  const int rc = MainDyna2QEN(deckName, kmiName, dyna, targetTool);
  DynaMessage(dyna, rc);
  if (rc != 0) std::exit(DynaExitStatus(rc));
  return 0;
}
