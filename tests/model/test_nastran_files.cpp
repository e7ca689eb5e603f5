// Meshes as other programs write them read exactly as the same mesh in plain
// small field: continuation lines, line ends, long fields and lines, labels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model.h"
#include "nastran.h"

namespace {

struct Loaded : TempDir {
  Model *model = nullptr;
  std::vector<std::string> report;
  explicit Loaded(const std::string &fixture) {
    std::filesystem::copy_file(DataPath("nastran/" + fixture), dir / fixture);
    model = LoadNASFile(Path(fixture).c_str(), nullptr);
    std::istringstream in(Read("NasReadError.txt"));
    for (std::string line; std::getline(in, line);) report.push_back(line);
  }
  ~Loaded() { DestroyModel(model); }
};

void ExpectSameMesh(const Model *m, const Model *ref, const char *file) {
  ASSERT_EQ(m->num_nodes, ref->num_nodes) << file;
  ASSERT_EQ(m->num_elems, ref->num_elems) << file;
  EXPECT_EQ(m->num_edges, ref->num_edges) << file;
  for (int i = 0; i < ref->num_nodes; ++i) {
    EXPECT_EQ(m->nodes[i]->label, ref->nodes[i]->label) << file << " node " << i;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(m->nodes[i]->coord[0][k], ref->nodes[i]->coord[0][k]) << file << " node " << ref->nodes[i]->label;
  }
  for (int e = 0; e < ref->num_elems; ++e) {
    const Element *a = m->elements[e];
    const Element *b = ref->elements[e];
    EXPECT_EQ(a->label, b->label) << file;
    EXPECT_EQ(a->kind, b->kind) << file;
    ASSERT_EQ(a->nodes, b->nodes) << file;
    EXPECT_EQ(std::vector<int>(a->conn, a->conn + a->nodes), std::vector<int>(b->conn, b->conn + b->nodes))
        << file << " element " << b->label;
  }
}

struct FileCase {
  const char *file;
  const char *reference;
  int nodes, elems;
  std::vector<std::string> report;
};

TEST(NastranFiles, ReadAsTheSameMeshInSmallField) {
  const FileCase cases[] = {
      {"quad8_patch_small.nas", "quad8_patch_small.nas", 21, 4, {}},
      {"quad8_patch_large.nas", "quad8_patch_small.nas", 21, 4, {}},
      {"quad8_patch_blank.nas", "quad8_patch_small.nas", 21, 4, {}},
      {"quad8_patch_crlf.nas", "quad8_patch_small.nas", 21, 4, {}},
      {"quad4_patch_small.nas", "quad4_patch_small.nas", 9, 4, {}},
      {"quad4_patch_large3.nas", "quad4_patch_small.nas", 9, 4, {}},
      {"quad4_patch_long.nas", "quad4_patch_small.nas", 9, 4,
       {"Line 4 is longer than 499 characters; the rest is dropped.", "Error processing Nastran file."}},
      {"quad4_patch_labels.nas", "quad4_patch_small.nas", 9, 4,
       {"Element label out of range on line 15.", "Error processing Nastran file.",
        " In Element: 5, Node: 99999999999 missed in the node list ",
        "CQUAD4 99999999999 has an id larger than 2147483647, the largest the run carries",
        "5 elements read, 1 of them name nodes the file does not have"}},
      // Coordinate system 0 or blank in each form is the basic system.
      {"grid_cp_zero.nas", "quad4_patch_small.nas", 9, 4, {}},
      // Byte-order marks before inner lines, as files joined end to end
      // leave them, read as nothing; GRIDB and XGRID are no GRID cards.
      {"quad4_patch_marks.nas", "quad4_patch_small.nas", 9, 4, {}},
      // Coordinates with the exponent letter D and NASTRAN's sign-only
      // exponents (10.D-1, 100.-2) in each form.
      {"grid_d_exponents.nas", "quad4_patch_small.nas", 9, 4, {}},
      // A GRID given again at its place, in another form, is the one node.
      {"grid_repeated_same.nas", "quad4_patch_small.nas", 9, 4, {}},
  };
  for (const FileCase &c : cases) {
    Loaded ref(c.reference);
    Loaded got(c.file);
    ASSERT_NE(ref.model, nullptr) << c.reference;
    ASSERT_NE(got.model, nullptr) << c.file;
    EXPECT_EQ(got.model->num_nodes, c.nodes) << c.file;
    EXPECT_EQ(got.model->num_elems, c.elems) << c.file;
    EXPECT_EQ(got.report, c.report) << c.file;
    EXPECT_TRUE(ref.report.empty()) << c.reference;
    ExpectSameMesh(got.model, ref.model, c.file);
  }
}

struct RefusedCase {
  const char *file;
  const char *part;    // why the mesh is not the file's, read as a part
  const char *binder;  // read as a binder, whose element ids the solver never reads back
  std::vector<std::string> report_end;  // the part's report's last lines
};

// Forms read as something else: the mesh is read as far as it goes, the
// report ends with the line naming the card, the field or the id, and the
// load says why the mesh is not the file's.
TEST(NastranFiles, FormsNotReadAsTheyMeanAreNamed) {
  const std::string frame = "GRID 5 is given in coordinate system 7 (its third field), which the reader does not read";
  const std::string frame12 =
      "GRID 5 is given in coordinate system 12 (its third field), which the reader does not read (and 1 more such card)";
  const std::string include = "INCLUDE 'grids.bdf' on line 2 names a file the reader does not follow";
  const std::string lost = "4 elements read, 2 of them name nodes the file does not have";
  const std::string include_lost = include + "; " + lost;
  const std::string more = "INCLUDE '/meshes/more elements.bdf' on line 15 names a file the reader does not follow";
  const std::string node_id = "GRID 100000000 has an id larger than 99999999, the largest the run carries";
  const std::string elem_id =
      "CQUAD4 100000000 has an id larger than 99999999, the largest the run carries (and 1 more such card)";
  const std::string indented = "INCLUDE 'grids.bdf' on line 15 names a file the reader does not follow";
  const std::string not_whole =
      "GRID on line 10 has the id 9x, which is not a whole number (and 1 more such card); 4 elements read, 2 of them "
      "name nodes the file does not have";
  const std::string forms =
      "the GRID card on line 4 is in a form the reader does not read: it reads GRID in capitals, in small, large or "
      "free field (and 1 more such card)";
  const std::string nan =
      "GRID 5 on line 6 has the Z coordinate nan, which is not a number (and 1 more such card)";
  const std::string twice =
      "GRID 5 is given at two places, on line 6 (1, 1, 0.25) and on line 12 (1, 1, 0.5): give each node one id";
  const std::string summary = "Error processing Nastran file.";
  const RefusedCase cases[] = {
      {"grid_cp_small.nas", frame.c_str(), frame.c_str(), {summary, frame}},
      {"grid_cp_large.nas", frame.c_str(), frame.c_str(), {summary, frame}},
      {"grid_cp_free.nas", frame12.c_str(), frame12.c_str(), {summary, frame12}},
      {"include_half.nas", include_lost.c_str(), include_lost.c_str(),
       {" In Element: 4, Node: 9 missed in the node list ", include, lost}},
      {"include_more.nas", more.c_str(), more.c_str(), {summary, more}},
      {"grid_id_wide.nas", node_id.c_str(), node_id.c_str(), {summary, node_id}},
      {"elem_id_wide.nas", elem_id.c_str(), "", {summary, elem_id}},
      {"include_indented.nas", indented.c_str(), indented.c_str(), {summary, indented}},
      {"id_not_whole.nas", not_whole.c_str(), not_whole.c_str(), {}},
      {"grid_forms.nas", forms.c_str(), forms.c_str(), {}},
      {"grid_not_a_number.nas", nan.c_str(), nan.c_str(),
       {"Error converting Y coordinate 2.0E     on line 9 ", summary, nan}},
      {"grid_id_twice.nas", twice.c_str(), twice.c_str(),
       {"Node label 5 is defined more than once; the last GRID card is used.", twice}},
  };
  for (const RefusedCase &c : cases) {
    for (const int part : {1, 0}) {
      SCOPED_TRACE(std::string(c.file) + (part ? " as the part" : " as a binder"));
      TempDir t;
      std::filesystem::copy_file(DataPath(std::string("nastran/") + c.file), t.dir / c.file);
      NasLoadInfo info{};
      info.solver_element_ids = part;
      Model *m = LoadNASFileReported(t.Path(c.file).c_str(), nullptr, &info);
      EXPECT_NE(m, nullptr);
      EXPECT_STREQ(info.refused, part ? c.part : c.binder);
      std::istringstream in(t.Read("NasReadError.txt"));
      std::vector<std::string> report;
      for (std::string line; std::getline(in, line);) report.push_back(line);
      if (part) {
        ASSERT_GE(report.size(), c.report_end.size());
        EXPECT_EQ(std::vector<std::string>(report.end() - c.report_end.size(), report.end()), c.report_end);
      } else {
        EXPECT_EQ(report.empty(), !c.binder[0]);
      }
      DestroyModel(m);
    }
  }
}

// A UTF-8 byte-order mark, as an editor saves it, before the first line
// reads as nothing: each file gives the mesh and the report of the same
// file without it. Before a small-field card whose fields are full the mark
// would shift every field by three columns (and the label out of its
// field); before a card put out of use by a '$' it would make that card
// one in use.
TEST(NastranFiles, ByteOrderMarkBeforeTheFirstLineReadsAsAbsent) {
  const std::string cards =
      "GRID           1        0.1234560.2345670.345678\n"
      "GRID           2        1.1234560.2345670.345678\n"
      "GRID           3        1.1234561.2345670.345678\n"
      "GRID           4        0.1234561.2345670.345678\n"
      "CQUAD4         1       1       1       2       3       4\n";
  std::string crlf;
  for (char ch : cards) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const struct {
    const char *what;
    std::string text;
  } cases[] = {{"a small-field first card", cards},
               {"the same with CRLF line ends", crlf},
               {"a card put out of use first", "$GRID          99        9.0     9.0     9.0\n" + cards},
               {"a large-field first card", "GRID*                  1                0.12345678901234"
                                            "0.23456789012345\n*       0.34567890123456\n" +
                                                cards.substr(cards.find("GRID           2"))}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir plain, marked;
    Model *ref = LoadNASFile(plain.Write("mesh.nas", c.text).c_str(), nullptr);
    Model *got = LoadNASFile(marked.Write("mesh.nas", "\xEF\xBB\xBF" + c.text).c_str(), nullptr);
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(ref->num_nodes, 4);
    EXPECT_EQ(ref->num_elems, 1);
    EXPECT_EQ(ref->nodes[0]->label, 1);
    EXPECT_FLOAT_EQ(ref->nodes[0]->coord[0][1], c.text[4] == '*' ? 0.23456789f : 0.234567f);
    ExpectSameMesh(got, ref, c.what);
    EXPECT_EQ(plain.Read("NasReadError.txt"), "");
    EXPECT_EQ(marked.Read("NasReadError.txt"), "");
    DestroyModel(ref);
    DestroyModel(got);
  }
}

// Every label of a quadratic card is looked up, mid-side labels included.
TEST(NastranFiles, QuadraticCardsKeepTheirCornersInOrder) {
  Loaded got("quad8_patch_large.nas");
  ASSERT_NE(got.model, nullptr);
  const Element *last = got.model->elements[3];
  EXPECT_EQ(last->kind, ELEM_QUAD4);
  std::vector<int> labels;
  for (int k = 0; k < last->nodes; ++k) labels.push_back(got.model->nodes[last->conn[k] - 1]->label);
  EXPECT_EQ(labels, (std::vector<int>{13, 15, 25, 23}));
  EXPECT_FLOAT_EQ(got.model->nodes[10]->coord[0][2], 0.25f);
}

// A stream that gives its text and then fails.
struct FailingText {
  std::string text;
  std::size_t at = 0;
};

ssize_t ReadThenFail(void *cookie, char *buf, std::size_t size) {
  FailingText *f = static_cast<FailingText *>(cookie);
  if (f->at >= f->text.size()) {
    errno = EIO;
    return -1;
  }
  std::size_t n = std::min(size, f->text.size() - f->at);
  std::memcpy(buf, f->text.data() + f->at, n);
  f->at += n;
  return static_cast<ssize_t>(n);
}

TEST(NastranFiles, ReadErrorIsNotEndOfFile) {
  FailingText source{"GRID    1               0.0     0.0     0.0\nGRID    2               1.0     0.0     0.0\n"};
  cookie_io_functions_t io{ReadThenFail, nullptr, nullptr, nullptr};
  std::FILE *stream = fopencookie(&source, "r", io);
  ASSERT_NE(stream, nullptr);
  NastranState *state = CreateNastranState();
  Model *model = CreateModel(nullptr, 0, 0, 0);
  ReadNastranFile(stream, state, model);
  EXPECT_EQ(model->num_nodes, 2);
  EXPECT_EQ(state->failed, 1);
  ASSERT_GE(state->num_messages, 1);
  EXPECT_STREQ(state->messages[0], "Error reading file.");
  std::fclose(stream);
  DestroyNastranState(state);
  DestroyModel(model);

}

// A folder or a FIFO under the mesh's name is not opened (a FIFO would hold
// the read): no mesh, no report, and the load says why.
TEST(NastranFiles, NoRegularFileIsNotOpened) {
  TempDir t;
  std::filesystem::create_directory(t.Path("folder.nas"));
  ASSERT_EQ(mkfifo(t.Path("fifo.nas").c_str(), 0600), 0);
  for (const char *name : {"folder.nas", "fifo.nas"}) {
    SCOPED_TRACE(name);
    NasLoadInfo info{};
    EXPECT_EQ(LoadNASFileReported(t.Path(name).c_str(), nullptr, &info), nullptr);
    EXPECT_EQ(info.not_regular, 1);
    EXPECT_EQ(info.opened, 0);
    EXPECT_FALSE(t.Exists("NasReadError.txt"));
  }
}

}  // namespace
