// The KMI file as a whole: the model's refresh before a write, the control
// record's rebuild, the file-name record and the blocks in their fixed order.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "bc.h"
#include "kmi_control.h"
#include "kmi_write.h"
#include "kmi_writer.h"
#include "linebc.h"
#include "material.h"
#include "model.h"
#include "working_files.h"

namespace {

using BlockWriter = int (*)(Model *, std::FILE *);

// The solver finds its blocks by counting separators: order and count are binding.
const BlockWriter kKMIBlocks[] = {
    SaveKMIBlockI,     SaveKMIBlockII,     SaveKMIBlockIII,    SaveKMIBlockIV,    SaveKMIBlockV,
    SaveKMIBlockVI,    SaveKMIBlockVII,    SaveKMIBlockVIII,   SaveKMIBlockIX,    SaveKMIBlockX,
    SaveKMIBlockXI,    SaveKMIBlockXII,    SaveKMIBlockXIII,   SaveKMIBlockXIV,   SaveKMIBlockXV,
    SaveKMIBlockXVII,  SaveKMIBlockXVIII,  SaveKMIBlockXIX,    SaveKMIBlockXX,    SaveKMIBlockXXI,
    SaveKMIBlockXXII,  SaveKMIBlockXXVI,   SaveKMIBlockXXVII,  SaveKMIBlockXXVIII, SaveKMIBlockXXIX,
    SaveKMIBlockXXX,   SaveKMIBlockXXXI,   SaveKMIBlockXXXII,  SaveKMIBlockXXXIII};

// The JMI form has its own blocks II and IV and no block XXXIII.
int WriteBlocks(Model *model, std::FILE *stream, bool jmi) {
  if (!model || !stream) return 1;
  int result = 0;
  const int count = sizeof kKMIBlocks / sizeof kKMIBlocks[0] - (jmi ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    BlockWriter write = kKMIBlocks[i];
    if (jmi && write == SaveKMIBlockII) write = SaveJMIBlockII;
    if (jmi && write == SaveKMIBlockIV) write = SaveJMIBlockIV;
    if (write(model, stream) != 0) result = 1;
  }
  return result;
}

// The fields a rebuild keeps: (continuation line or 0 for line 1, value).
const int kKeptValues[][2] = {{0, 5}, {0, 7}, {0, 8}, {0, 27}, {0, 29}, {1, 4}, {1, 5}, {2, 3},
                              {3, 2}, {5, 1}, {5, 2}, {5, 5}, {6, 1}, {6, 4}};
const int kKept = sizeof kKeptValues / sizeof kKeptValues[0];

int *KeptField(KMIControl *c, int k) {
  const int line = kKeptValues[k][0], v = kKeptValues[k][1];
  return line == 0 ? KMILineValue(c, v) : KMIContValue(c, line, v);
}

// The last three characters lower-cased; none for a shorter name.
std::string Extension(const std::string &name) {
  if (name.size() < 3) return std::string();
  std::string ext = name.substr(name.size() - 3);
  for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

int SaveKMI(Model *model, std::FILE *stream) { return WriteBlocks(model, stream, false); }

int SaveJMI(Model *model, std::FILE *stream) { return WriteBlocks(model, stream, true); }

void UpdateFilenames(Model *model, const char *path, const char *extension) {
  if (!model || !path || !extension) return;
  int type;
  if (std::strcmp(extension, "jmi") == 0)
    type = FILE_JMI;
  else if (std::strcmp(extension, "kmi") == 0)
    type = FILE_KMI;
  else
    return;
  if (FileName *old = FindFileByType(model, type)) {
    if (model->files == old) model->files = old->next;
    DestroyFileNames(old);
  }
  model->files = AddFileName(model->files, type, path);
}

void UpdateKMIControlBlock(Model *model) {
  if (!model || !model->control) return;
  KMIControl *c = model->control;
  int kept[kKept];
  for (int k = 0; k < kKept; ++k) kept[k] = *KeptField(c, k);
  const int jmi = c->f[KMI_F_JMI_FLAG - 1];
  InitializeKMIControl(c);
  for (int k = 0; k < kKept; ++k) *KeptField(c, k) = kept[k];
  c->f[KMI_F_JMI_FLAG - 1] = jmi;
  if (model->control_value != 0) *KMIContValue(c, 3, 2) = model->control_value;
  *KMILineValue(c, 22) = 0;
  *KMILineValue(c, 25) = 0;
  *KMIContValue(c, 2, 1) = model->max_node_label;
  *KMIContValue(c, 3, 1) = 28;
  *KMIContValue(c, 3, 3) = 1;
  *KMILineValue(c, 3) = GetNumberOfMaterials(model);
  *KMILineValue(c, 4) = GetNumberOfGeometrys(model);
  KMITableCounts counts = KMICountTables(model);
  *KMILineValue(c, 6) = counts.displacement_nodes;
  *KMIContValue(c, 2, 4) = counts.displacement_tables;
  *KMILineValue(c, 12) = counts.blankholder_entries;
  *KMILineValue(c, 28) = counts.blankholder_tables;
}

void SaveUpdateBoundaryConditions(Model *model) {
  if (!model) return;
  ResetMaterials(model);
  ResetGeometry(model);
  for (LineBoundaryCondition *bc = KMIListHead(model->line_bcs); bc; bc = bc->next) UpdateBoundaryCondition(bc, model);
  if (!model->control) return;
  for (int id = 1; id <= model->num_elems; ++id) {
    const Element *e = ModelElement(model, id);
    if (e && e->material == 0) {
      ++*KMILineValue(model->control, 27);
      ++*KMILineValue(model->control, 29);
    }
  }
}

int SaveKMIFile(const char *name, Model *model) {
  if (!model || !name) return 1;
  // The caller may pass a file-name record's own path, which the update frees.
  const std::string path = name;
  // The solver reads this file: a link or FIFO under the name is replaced.
  std::FILE *stream = CreateNewStream(path, "w");
  if (!stream) return 1;
  if (model->control && (*KMIContValue(model->control, 5, 5) & 2) && GetModelState(model, STATE_BLOCK2_MODE) != 0)
    SetModelState(model, STATE_BLOCK2_MODE, 0);
  SaveUpdateBoundaryConditions(model);
  int result = 1;
  if (model->control) {
    UpdateKMIControlBlock(model);
    const std::string ext = Extension(path);
    UpdateFilenames(model, path.c_str(), ext.c_str());
    const bool jmi = ext == "jmi";
    model->control->f[KMI_F_JMI_FLAG - 1] = jmi ? 1 : 0;
    result = jmi ? SaveJMI(model, stream) : SaveKMI(model, stream);
    // A full disk shows only at the flush.
    if (std::fflush(stream) != 0 || std::ferror(stream)) result = 1;
  }
  if (std::fclose(stream) != 0) result = 1;
  return result;
}
