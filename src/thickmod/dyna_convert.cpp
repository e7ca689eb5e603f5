// Converter entry: the fixed order of reading, selecting and writing, and
// the converter's messages.
#include <cstdio>
#include <cstdlib>

#include "dyna.h"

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
};

const char kHead[] = " Failed to transfer from TORVANEX to QEN:\n";

// Names the file of a reader's fault.
int InFile(Dyna *dyna, int rc, const char *name) {
  if (rc == DYNA_NOT_A_NUMBER) std::snprintf(dyna->fault.file, sizeof dyna->fault.file, "%s", name);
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
  if (code == DYNA_NOT_A_NUMBER && f) {
    std::printf("%s --- NOT_A_NUMBER: \"%s\" in %s line %d ---\n", kHead, f->text, f->file, f->line);
  } else if (code == DYNA_WRONG_MATERIAL_VALUE && f) {
    std::printf("%s --- WRONG_MATERIAL_VALUE: %s (must be finite and above 0) ---\n", kHead, f->text);
  } else if (code == DYNA_NO_PUNCH_PART && f) {
    std::printf("%s --- NO_PUNCH_PART: the mesh's elements belong to parts %s; name the punch's part with a *PART "
                "under a \"$             PUNCH\" comment line ---\n",
                kHead, f->text);
  } else if (code == DYNA_NOT_ORIENTABLE && f) {
    std::printf("%s --- NOT_ORIENTABLE: %s ---\n", kHead, f->text);
  } else {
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
  files.mesh = std::fopen(dyna->include_name, "rb");
  if (!files.mesh) return DYNA_MESH_NOT_OPENED;
  rc = InFile(dyna, ReadModFile(dyna, files.mesh), dyna->include_name);
  if (rc != 0) return rc;
  if (kmiName && *kmiName) {
    files.kmi = std::fopen(kmiName, "w");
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
