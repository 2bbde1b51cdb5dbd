// The matching rules of the reference description.
#include <gtest/gtest.h>

#include "clases/dbf.h"
#include "clases/dbf_referencia.h"

namespace {

using namespace velmora::estructuras;

TEST(StructureNames, SpecialFilesAreMatchedTrimmedAndWithoutCase) {
  struct Case {
    const char* name;
    bool special;
  };
  // The whole name has to match, extension included: FUNCIONES and XFUNCIONES.DBF are both
  // refused. PARAMETROS2.DBF is special while PARAMETROS.DBF, the users' own settings table, is
  // not.
  const Case cases[] = {
      {"FUNCIONES.DBF", true},
      {"  funciones.dbf  ", true},
      {"CONFIGMOD.DBF", true},
      {"configcta.dbf", true},
      {"PARAMETROS2.DBF", true},
      {"foxuser.dbf", true},
      {"SEGURIDAD2.DBF", true},
      {"PARAMETROS.DBF", false},
      {"FUNCIONES", false},
      {"XFUNCIONES.DBF", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velmora::dbf::esarchivoespecial(c.name), c.special) << c.name;
}

TEST(StructureNames, TableNamesFromTheReferenceStayInsideTheDataFolder) {
  EXPECT_TRUE(nombre_de_tabla_seguro("CLIENTES.DBF"));
  EXPECT_TRUE(nombre_de_tabla_seguro(" ventas_comprobantes.dbf "));
  // Either slash, a drive colon and two dots in a row are each enough to refuse a name, so
  // A..B.DBF fails although it names no other folder. Blank names fail as well.
  for (const char* bad : {"..\\CLIENTES.DBF", "SUB\\CLIENTES.DBF", "C:CLIENTES.DBF",
                          "../CLIENTES.DBF", "..", "A..B.DBF", "", "   "}) {
    EXPECT_FALSE(nombre_de_tabla_seguro(bad)) << bad;
  }
}

TEST(StructureNames, ExpressionsNameFieldsOutsideTheirLiterals) {
  EXPECT_TRUE(expresion_usa_campo("UPPER(nombre)+STR(codigo,10)", "CODIGO"));
  EXPECT_TRUE(expresion_usa_campo("clientes.saldo > 0", "saldo"));
  EXPECT_TRUE(expresion_usa_campo("ACTIVO", "activo"));
  // The match is on the whole identifier, so NOMBRE is not found inside NOMBRE2.
  EXPECT_FALSE(expresion_usa_campo("UPPER(NOMBRE2)", "NOMBRE"));
  EXPECT_FALSE(expresion_usa_campo("TIPO = 'SALDO'", "SALDO"));
  // Square brackets delimit a literal just as both kinds of quotes do, so neither SALDO here
  // counts as a field.
  EXPECT_FALSE(expresion_usa_campo("TIPO = [SALDO] .AND. X = \"SALDO\"", "SALDO"));
  EXPECT_FALSE(expresion_usa_campo("", "SALDO"));
}

TEST(StructureNames, KeysThatDifferOnlyInLetterCaseAreTheSame) {
  EXPECT_TRUE(misma_expresion("UPPER(NOMBRE)", "upper(nombre)"));
  EXPECT_TRUE(misma_expresion(" DTOS(alta) ", "DTOS(ALTA)"));
  // Letter case is ignored only outside literals, since 'a' and 'A' select different rows.
  EXPECT_FALSE(misma_expresion("TIPO = 'a'", "TIPO = 'A'"));
  // Blanks are trimmed at the ends only; a blank inside the expression makes it a different key.
  EXPECT_FALSE(misma_expresion("UPPER(NOMBRE)", "UPPER( NOMBRE )"));
  EXPECT_TRUE(misma_expresion("", ""));
}

}  // namespace
