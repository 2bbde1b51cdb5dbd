/*
 * Drives the zip class from its lists to real archives and back, on a small set of files laid out
 * under the test host's drive C:. Each test fills the include and exclude lists with agregar,
 * packs with comprimir and often reads the entries back with libzip itself, so that a packing
 * mistake cannot be hidden by a matching one in descomprimir. Extraction is judged by the files
 * found afterwards. Refusals show up as message boxes and a return of 0, so the tests check both
 * the count and the recorded boxes.
 */
#include "clases/zip.h"

#include <zip.h>

#include "host/error.h"
#include "transfers_support.h"

namespace {

using transfers::ClassRun;

class ZipTest : public ::testing::Test {
 protected:
  // Both libraries are looked for by name before any work, so a placeholder content is enough. The
  // four files under C:\datos are what the counts below rest on: two at the top and two in sub,
  // with names in mixed case.
  ZipTest() {
    r.put("C:\\Velmora\\aZip32.dll", "lib");
    r.put("C:\\Velmora\\aUnZip32.dll", "lib");
    r.put("C:\\datos\\CLIENTES.DBF", "clientes");
    r.put("C:\\datos\\clientes.cdx", "indice");
    r.put("C:\\datos\\sub\\VENTAS.DBF", std::string(100000, 'v'));
    r.put("C:\\datos\\sub\\notas.txt", "notas");
    r.host.host().files().make_folders("C:\\tmp");
  }

  // The object comes back with archivozip still set, so a test can go straight on to descomprimir
  // with the same archive as its source.
  velmora::zip packed(const std::string& archive = "C:\\tmp\\a.zip") {
    velmora::zip z(r.run);
    z.archivozip = archive;
    z.agregar("C:\\datos\\*.*");
    EXPECT_EQ(z.comprimir(), 4);
    return z;
  }

  // Entry names of an archive, read straight with libzip.
  std::vector<std::string> names(const std::string& archive) {
    std::vector<std::string> out;
    zip_t* za = zip_open(r.host.native(archive).c_str(), ZIP_RDONLY, nullptr);
    // An archive that cannot be opened gives an empty list, so the comparison in the test fails
    // instead of the helper crashing.
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
      out.emplace_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    zip_discard(za);
    // The order is by byte: a leading dot comes first and capitals come before small letters.
    // Expected lists must be written that way, as in CLIENTES.DBF before clientes.cdx.
    std::sort(out.begin(), out.end());
    return out;
  }

  ClassRun r;
};

TEST_F(ZipTest, AgregarRefusesAWholeEntryTwiceInAnyCase) {
  velmora::zip z(r.run);
  z.agregar("c:\\d\\a.dbf");
  z.agregar("C:\\D\\A.DBF", "+");
  // Fatal on purpose, since the next lines index the first box.
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0].text, "El archivo C:\\D\\A.DBF Ya se ha agregado con anterioridad");
  EXPECT_EQ(r.boxes()[0].code, 48);
  EXPECT_EQ(r.boxes()[0].title, "Archivo");
  // A name that is only a leading piece of an entry is another file.
  z.agregar("C:\\D\\A.DB");
  // The blanks around the name are cut and it is put in upper case before it goes to the other
  // list; "-" picks the exclusions, while "+" or no mark picks the inclusions.
  z.agregar(" c:\\d\\x.tmp ", "-");
  EXPECT_EQ(z.archivosincluir, "C:\\D\\A.DBF|C:\\D\\A.DB");
  EXPECT_EQ(z.archivosexcluir, "C:\\D\\X.TMP");
  EXPECT_EQ(r.boxes().size(), 1u);
}

// Each step removes just the cause of the previous refusal, so the next check in line is the one
// that answers. The five boxes therefore also prove the order of the checks.
TEST_F(ZipTest, ChecksComeFirstAndReturnZero) {
  velmora::zip z(r.run);
  EXPECT_EQ(z.comprimir(), 0);
  z.archivozip = "C:\\tmp\\x.zip";
  // An exclusion alone does not count as something to pack, so the second box still appears.
  z.agregar("C:\\datos\\*.tmp", "-");
  EXPECT_EQ(z.comprimir(), 0);
  r.host.host().files().remove_file("C:\\Velmora\\aZip32.dll");
  z.agregar("C:\\datos\\*.*");
  EXPECT_EQ(z.comprimir(), 0);
  // No comprimir has succeeded, so x.zip does not exist yet and the source check answers before
  // the one for aUnZip32.dll, which is still there.
  EXPECT_EQ(z.descomprimir(), 0);
  r.host.host().files().remove_file("C:\\Velmora\\aUnZip32.dll");
  // The content is no archive, yet the file now exists; the missing library must be reported
  // before anything tries to open it.
  r.put("C:\\tmp\\x.zip", "not really");
  EXPECT_EQ(z.descomprimir(), 0);

  auto boxes = r.boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "No ha definido el archivo zip de destino");
  EXPECT_EQ(boxes[0].title, "Zip destino");
  EXPECT_EQ(boxes[1].text, "No ha incluido archivos para comprimir");
  EXPECT_EQ(boxes[1].title, "Archivos a incluir");
  EXPECT_EQ(boxes[2].text, "No se ha encontrado el archivo aZip32.dll");
  EXPECT_EQ(boxes[2].code, 16);
  EXPECT_EQ(boxes[2].title, "Falta archivo");
  EXPECT_EQ(boxes[3].text, "No ha definido el archivo zip de origen o no exite");
  EXPECT_EQ(boxes[3].title, "Zip origen");
  EXPECT_EQ(boxes[4].text, "No se ha encontrado el archivo aUnZip32.dll");
}

TEST_F(ZipTest, PacksRecursivelyBelowTheIncludedFolder) {
  packed();
  EXPECT_EQ(names("C:\\tmp\\a.zip"), (std::vector<std::string>{"CLIENTES.DBF", "clientes.cdx",
                                                               "sub/VENTAS.DBF", "sub/notas.txt"}));

  velmora::zip flat(r.run);
  flat.archivozip = "C:\\tmp\\b.zip";
  // sub\VENTAS.DBF matches the mask too, so the count of 1 shows that the subfolder was not
  // entered. The small letters of the mask still find CLIENTES.DBF.
  flat.subdirectorios = false;
  flat.agregar("C:\\datos\\*.dbf");
  EXPECT_EQ(flat.comprimir(), 1);
  EXPECT_EQ(names("C:\\tmp\\b.zip"), std::vector<std::string>{"CLIENTES.DBF"});
}

TEST_F(ZipTest, ExclusionsHiddenAndReadOnlyFilesAreLeftOut) {
  r.put("C:\\datos\\.oculto", "h");
  r.put("C:\\datos\\solo.txt", "r");
  // This replaces the whole mode, leaving the file readable but not writable: it counts as
  // read-only and can still be packed once the option allows it.
  std::filesystem::permissions(r.host.native("C:\\datos\\solo.txt"),
                               std::filesystem::perms::owner_read);
  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\c.zip";
  z.agregar("C:\\datos\\*.*");
  z.agregar("*.CDX", "-");
  z.agregar("C:\\DATOS\\SUB\\NOTAS.TXT", "-");
  // Six files match *.*; the two exclusions drop clientes.cdx and notas.txt, and the default
  // options drop .oculto and solo.txt, which leaves 2.
  EXPECT_EQ(z.comprimir(), 2);
  EXPECT_EQ(names("C:\\tmp\\c.zip"), (std::vector<std::string>{"CLIENTES.DBF", "sub/VENTAS.DBF"}));

  // The same object goes on with its lists, so the exclusions still hold and only the hidden and
  // the read-only file are added: 2 + 2 = 4.
  z.archivozip = "C:\\tmp\\d.zip";
  z.incluirarchivosocultos = 5;  // above 1 counts as 1
  z.incluirarchivossololectura = 1;
  EXPECT_EQ(z.comprimir(), 4);
  EXPECT_EQ(names("C:\\tmp\\d.zip"),
            (std::vector<std::string>{".oculto", "CLIENTES.DBF", "solo.txt", "sub/VENTAS.DBF"}));
}

TEST_F(ZipTest, StructureFolderEntriesAndComment) {
  r.host.host().files().make_folders("C:\\datos\\vacia");
  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\e.zip";
  z.agregar("C:\\datos");
  z.guardarestructura = 7;  // passed as 2: the whole path without the drive
  z.entrardirectorio = true;
  z.entrardirectoriovacio = true;
  z.comentario = "copia de seguridad";
  // The archive holds six entries, but datos/sub/ and datos/vacia/ are folders and are not
  // counted.
  EXPECT_EQ(z.comprimir(), 4);
  EXPECT_EQ(
      names("C:\\tmp\\e.zip"),
      (std::vector<std::string>{"datos/CLIENTES.DBF", "datos/clientes.cdx", "datos/sub/",
                                "datos/sub/VENTAS.DBF", "datos/sub/notas.txt", "datos/vacia/"}));
  zip_t* za = zip_open(r.host.native("C:\\tmp\\e.zip").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_TRUE(za);
  EXPECT_STREQ(zip_get_archive_comment(za, nullptr, 0), "copia de seguridad");
  zip_discard(za);

  z.archivozip = "C:\\tmp\\f.zip";
  // The folder options are still on, yet with names only no folder entries are written.
  z.guardarestructura = -3;  // passed as 0: names only
  EXPECT_EQ(z.comprimir(), 4);
  EXPECT_EQ(names("C:\\tmp\\f.zip"),
            (std::vector<std::string>{"CLIENTES.DBF", "VENTAS.DBF", "clientes.cdx", "notas.txt"}));
}

TEST_F(ZipTest, ExtractionIsFlatUnlessTheFolderFlagAsks) {
  auto z = packed();
  z.directoriodestino = "C:\\salida";
  // descomprimir sets this field from crear_carpeta_descomprimir, so the 1 is lost and reads 0
  // afterwards.
  z.restaurarestructura = 1;  // replaced by the flag
  EXPECT_EQ(z.descomprimir(), 4);
  EXPECT_EQ(z.restaurarestructura, 0);
  EXPECT_EQ(r.read("C:\\salida\\VENTAS.DBF"), std::string(100000, 'v'));
  EXPECT_FALSE(r.exists("C:\\salida\\sub"));

  z.directoriodestino = "C:\\salida2";
  z.crear_carpeta_descomprimir = true;
  EXPECT_EQ(z.descomprimir(), 4);
  EXPECT_EQ(z.restaurarestructura, 1);
  EXPECT_EQ(r.read("C:\\salida2\\sub\\notas.txt"), "notas");
  EXPECT_EQ(r.read("C:\\salida2\\CLIENTES.DBF"), "clientes");
}

TEST_F(ZipTest, OverwriteOptionsAndTheirClamps) {
  auto z = packed();
  // The file already there differs in case from the entry CLIENTES.DBF and must still count as the
  // same file. A new folder for each call keeps the other three entries free of conflicts, so 3
  // means the old file was kept and 4 that it was replaced.
  auto into = [&](const std::string& folder, int sobrescribir) {
    r.put(folder + "\\clientes.dbf", "viejo");
    z.directoriodestino = folder;
    z.sobrescribir = sobrescribir;
    return z.descomprimir();
  };
  EXPECT_EQ(into("C:\\s1", 13), 3);  // 13 is never
  EXPECT_EQ(r.read("C:\\s1\\clientes.dbf"), "viejo");
  EXPECT_TRUE(r.boxes().empty());

  r.dialogs.answer(ui::kNo);
  EXPECT_EQ(into("C:\\s2", 9), 3);  // 9 is ask
  EXPECT_EQ(r.read("C:\\s2\\clientes.dbf"), "viejo");
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0].code, ui::kAskYesNo);
  r.dialogs.answer(ui::kYes);
  EXPECT_EQ(into("C:\\s3", 10), 4);
  EXPECT_EQ(r.read("C:\\s3\\clientes.dbf"), "clientes");

  // Drops the boxes recorded so far, so that the check for none below speaks of the last
  // extraction alone.
  r.dialogs.clear();
  EXPECT_EQ(into("C:\\s4", 11), 4);  // the default: always, without asking
  EXPECT_EQ(r.read("C:\\s4\\clientes.dbf"), "clientes");
  EXPECT_TRUE(r.boxes().empty());
}

TEST_F(ZipTest, APasswordEnciphersTheEntries) {
  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\p.zip";
  z.contraseña = "cl@ve:1";
  z.agregar("C:\\datos\\CLIENTES.DBF");
  EXPECT_EQ(z.comprimir(), 1);

  velmora::zip sin(r.run);
  sin.archivozip = "C:\\tmp\\p.zip";
  sin.directoriodestino = "C:\\p1";
  // A missing password ends in an exception, not in a box and a 0 like the checks made beforehand,
  // and no file may be left under the entry's name.
  EXPECT_THROW(sin.descomprimir(), host::Error);
  EXPECT_FALSE(r.exists("C:\\p1\\CLIENTES.DBF"));
  z.directoriodestino = "C:\\p2";
  EXPECT_EQ(z.descomprimir(), 1);
  EXPECT_EQ(r.read("C:\\p2\\CLIENTES.DBF"), "clientes");
}

TEST_F(ZipTest, EntriesThatClimbOutOfTheDestinationAreNeverWritten) {
  // An archive as an attacker would make it.
  std::string native = r.host.native("C:\\tmp\\slip.zip");
  std::filesystem::create_directories(std::filesystem::path(native).parent_path());
  zip_t* za = zip_open(native.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  ASSERT_TRUE(za);
  for (const char* name : {"../fuera.txt", "/absoluto.txt", "C:/unidad.txt", "sub/../../arriba.txt",
                           "..\\\\win.txt", "bien/dentro.txt"}) {
    // libzip keeps the pointer and reads the data only in zip_close, after this loop has ended, so
    // the buffer has to be static.
    static const char kData[] = "x";
    zip_source_t* src = zip_source_buffer(za, kData, 1, 0);
    ASSERT_GE(zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  ASSERT_EQ(zip_close(za), 0);

  for (bool structured : {true, false}) {
    SCOPED_TRACE(structured);
    // Starts each round from an empty zone; otherwise files from the structured round would be
    // counted in the flat one.
    std::filesystem::remove_all(r.host.native("C:\\zona"));
    velmora::zip z(r.run);
    z.archivozip = "C:\\tmp\\slip.zip";
    // The destination lies one level below the zone, so a name that climbs one folder lands where
    // the walk below finds it.
    z.directoriodestino = "C:\\zona\\destino";
    z.crear_carpeta_descomprimir = structured;
    EXPECT_EQ(z.descomprimir(), 1);
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::recursive_directory_iterator(r.host.native("C:\\zona")))
      if (e.is_regular_file()) written.push_back(e.path().filename());
    // In the flat round too, a climbing name is dropped and not cut down to its last part:
    // fuera.txt may not appear even inside the destination.
    EXPECT_EQ(written, std::vector<std::string>{"dentro.txt"});
    for (const char* outside : {"C:\\fuera.txt", "C:\\absoluto.txt", "C:\\unidad.txt",
                                "C:\\arriba.txt", "C:\\zona\\arriba.txt"})
      EXPECT_FALSE(r.exists(outside)) << outside;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r.host.root()) / "absoluto.txt"));
  EXPECT_FALSE(std::filesystem::exists("/absoluto.txt"));
}

TEST_F(ZipTest, PackingNothingLeavesAnEarlierArchiveAlone) {
  packed("C:\\tmp\\a.zip");
  // Comparing the whole bytes also catches an archive rewritten with the same entries or emptied,
  // which the returned 0 would not reveal.
  std::string before = r.read("C:\\tmp\\a.zip");
  velmora::zip z(r.run);
  z.archivozip = "C:\\tmp\\a.zip";
  z.agregar("C:\\datos\\*.xyz");
  EXPECT_EQ(z.comprimir(), 0);
  EXPECT_EQ(r.read("C:\\tmp\\a.zip"), before);
}

TEST_F(ZipTest, QuitarHasNoEffect) {
  velmora::zip z(r.run);
  z.agregar("C:\\X");
  z.quitar("C:\\X", "+");
  EXPECT_EQ(z.archivosincluir, "C:\\X");
}

}  // namespace
