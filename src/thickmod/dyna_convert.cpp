// Converter entry: the fixed order of reading, selecting and writing, and
// the converter's messages.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dyna.h"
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
};

const char kHead[] = " Failed to transfer from TORVANEX to QEN:\n";

// Names the file of a fault, with its cause when one is given.
int InFile(Dyna *dyna, int rc, const char *name, const char *cause = nullptr) {
  if (rc != 0) std::snprintf(dyna->fault.file, sizeof dyna->fault.file, "%s", name);
  if (cause) std::snprintf(dyna->fault.text, sizeof dyna->fault.text, "%s", cause);
  return rc;
}

bool IsDirectory(const char *name) {
  std::error_code ec;
  return std::filesystem::is_directory(name, ec);
}

// A deck that holds its own mesh may name itself; one that does not is
// named as the cause.
int MeshOfTheDeck(Dyna *dyna, int rc, const char *deckName, const char *meshName) {
  std::error_code ec;
  if (rc == DYNA_INCLUDE_NOT_A_MESH && std::filesystem::equivalent(deckName, meshName, ec))
    return InFile(dyna, rc, meshName, "is the deck itself, which holds no *NODE or *ELEMENT_SHELL keyword");
  return rc;
}

// Closes the files on every return path.
struct ConvertFiles {
  std::FILE *deck = nullptr;
  std::FILE *mesh = nullptr;
  std::FILE *kmi = nullptr;
  ~ConvertFiles() {
    if (deck) std::fclose(deck);
    if (mesh) std::fclose(mesh);
    if (kmi) std::fclose(kmi);
  }
};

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

void DynaMessage(const Dyna *dyna, int code) {
  const DynaFault *f = dyna ? &dyna->fault : nullptr;
  if (!f || !f->text[0]) {
    Message(code);
    return;
  }
  switch (code) {
    case DYNA_MESH_NOT_OPENED:
      std::printf("%s --- NO_DYNA_INPUT_FILE2_OPENED: %s: %s ---\n", kHead, f->file, f->text);
      break;
    case DYNA_TWO_PART_SETS:
      std::printf("%s --- %s (%s line %d) ---\n", kHead, f->text, f->file, f->line);
      break;
    case DYNA_WRONG_MATERIAL_VALUE:
      std::printf("%s --- WRONG_MATERIAL_VALUE: %s ---\n", kHead, f->text);
      break;
    case DYNA_NOT_A_NUMBER:
      std::printf("%s --- NOT_A_NUMBER: \"%s\" in %s line %d ---\n", kHead, f->text, f->file, f->line);
      break;
    case DYNA_INCLUDE_NOT_A_MESH:
      std::printf("%s --- INCLUDE_NOT_A_MESH: %s %s ---\n", kHead, f->file, f->text);
      break;
    case DYNA_NODE_ID_TWICE:
      std::printf("%s --- NODE_ID_TWICE: %s: %s ---\n", kHead, f->file, f->text);
      break;
    case DYNA_NO_PUNCH_PART:
      std::printf("%s --- NO_PUNCH_PART: the mesh's elements belong to parts %s; name the punch's part with a *PART "
                  "under a \"$             PUNCH\" comment line ---\n",
                  kHead, f->text);
      break;
    case DYNA_NOT_ORIENTABLE:
      std::printf("%s --- NOT_ORIENTABLE: %s ---\n", kHead, f->text);
      break;
    default:
      Message(code);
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
  ConvertFiles files;
  files.deck = std::fopen(deckName, "rb");
  if (!files.deck) return DYNA_DECK_NOT_OPENED;
  int rc = InFile(dyna, ReadDynFile(dyna, files.deck, targetTool), deckName);
  if (rc != 0) return rc;
  if (!dyna->include_name || !*dyna->include_name) return DYNA_NO_MESH_NAME;
  const char *mesh = dyna->include_name;
  if (IsDirectory(mesh)) return InFile(dyna, DYNA_INCLUDE_NOT_A_MESH, mesh, "is a directory");
  files.mesh = std::fopen(mesh, "rb");
  if (!files.mesh) return InFile(dyna, DYNA_MESH_NOT_OPENED, mesh, std::strerror(errno));
  rc = MeshOfTheDeck(dyna, InFile(dyna, ReadModFile(dyna, files.mesh), mesh), deckName, mesh);
  if (rc != 0) return rc;
  if (kmiName && *kmiName) {
    files.kmi = CreateNewStream(kmiName, "w");
    if (!files.kmi) return DYNA_KMI_NOT_OPENED;
    rc = WriteKmiFile(dyna, files.kmi, deckName, kmiName);
    // A solver input cut short (disk full) must not pass for a whole one.
    std::FILE *kmi = files.kmi;
    files.kmi = nullptr;
    const bool failed = std::ferror(kmi) != 0;
    if ((std::fclose(kmi) != 0 || failed) && rc == 0) rc = DYNA_KMI_NOT_OPENED;
  }
  return rc;
}

int mainForDyna2QEN(const char *deckName, int targetTool, int unitCode, const char *kmiName, Dyna *dyna) {
  SetUnitFactors(dyna, unitCode);
  const int rc = MainDyna2QEN(deckName, kmiName, dyna, targetTool);
  DynaMessage(dyna, rc);
  if (rc != 0) std::exit(DynaExitStatus(rc));
  return 0;
}
