// Cursors to XML and back.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "fixtures/test_host.h"
#include "xbase/error.h"
#include "xbase/session.h"
#include "xbase/table.h"
#include "xbase/xml/cursor_xml.h"

namespace xbase {
namespace {

// Writes a cursor as XML and reads XML into a new cursor, checking both directions. One test sends
// a row of values and a blank row there and back; another looks at the XML tree itself with
// pugixml; the last two feed hand-written text to xml_to_cursor, first with a plain schema and
// then broken. googletest builds the fixture anew for each test, so each has its own host and
// session.
class CursorXml : public ::testing::Test {
 protected:
  // Members are built in declaration order, and session_ takes its files from host_, so host_ has
  // to stand first.
  testsupport::TestHost host_;
  Session session_{host_.host().files(), Environment::working()};
};

TEST_F(CursorXml, RoundTripKeepsTypesAndValues) {
  const std::vector<FieldSpec> columns{
      {"FECHA", FieldType::date},           {"VENTA", FieldType::numeric, 13, 4},
      {"NOMBRE", FieldType::character, 30}, {"CANT", FieldType::integer},
      {"PRECIO", FieldType::currency},      {"HORA", FieldType::datetime},
      {"ACTIVO", FieldType::logical},       {"NOTAS", FieldType::memo},
      {"FACTOR", FieldType::double_, 0, 3}, {"PESO", FieldType::floating, 8, 3}};
  Table& source = session_.create_cursor("AUXI_VENTA_DIARIA", columns);
  // The values strain the text form: "-1234567.8912" fills all 13 characters of VENTA, the markup
  // characters need escaping, 0.1 has no exact binary form, and the memo has outer blanks and a CR
  // LF pair, which an XML parser turns into LF unless the CR is written as a reference.
  source.append({{"FECHA", Value(Date{2026, 12, 31})},
                 {"VENTA", Value(*Decimal::parse("-1234567.8912"))},
                 {"NOMBRE", Value("Ñandú <&> \"comillas\"")},
                 {"CANT", Value(std::int32_t{-7})},
                 {"PRECIO", Value(*Decimal::parse("12.3456"))},
                 {"HORA", Value(DateTime::from_parts(Date{2026, 1, 2}, 23, 59, 58))},
                 {"ACTIVO", Value(true)},
                 {"NOTAS", Value("  línea 1\r\nlínea 2  ")},
                 {"FACTOR", Value(0.1)},
                 {"PESO", Value(*Decimal::parse("3.140"))}});
  source.append_blank();  // blank date, zero numbers, empty texts
  const std::string xml = cursor_to_xml(source);

  Table& back = xml_to_cursor(session_, xml, "COPIA");
  ASSERT_EQ(back.structure().size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(back.structure()[i].name, source.structure()[i].name);
    EXPECT_EQ(back.structure()[i].type, source.structure()[i].type);
    // Compared with the source's structure and not with columns, where several fields give no
    // width.
    EXPECT_EQ(back.structure()[i].width, source.structure()[i].width);
    EXPECT_EQ(back.structure()[i].decimals, source.structure()[i].decimals);
  }
  ASSERT_EQ(back.record_count(), 2u);
  // Record numbers start at 1: the filled row, then the blank one.
  for (std::uint32_t r = 1; r <= 2; ++r) {
    source.go_to(r);
    back.go_to(r);
    for (std::size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(back.get(i), source.get(i)) << columns[i].name << " of row " << r;
  }
}

TEST_F(CursorXml, RowsAreElementsUnderARootWithTheSchemaInline) {
  Table& source = session_.create_cursor("AUXI_FPAGO", {{"EF_A", FieldType::numeric, 13, 2}});
  source.append({{"EF_A", Value(*Decimal::parse("10.50"))}});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(cursor_to_xml(source).c_str()));
  const pugi::xml_node root = doc.child("VFPData");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root.child("xsd:schema"));
  // Table and field names are in lower case in the XML, and 10.50 keeps the zero of its two
  // decimals.
  EXPECT_STREQ(root.child("auxi_fpago").child("ef_a").text().get(), "10.50");
  // The XPath starts from the document root, so the depth of the schema nesting does not matter.
  // No match gives a null node, whose attributes read as empty and fail the checks below.
  const auto restriction = root.select_node("//xsd:element[@name='ef_a']//xsd:restriction").node();
  EXPECT_STREQ(restriction.attribute("base").value(), "xsd:decimal");
  EXPECT_EQ(restriction.child("xsd:totalDigits").attribute("value").as_int(), 13);
  EXPECT_EQ(restriction.child("xsd:fractionDigits").attribute("value").as_int(), 2);
}

TEST_F(CursorXml, PlainSchemaFromAnotherWriterIsRead) {
  // Columns described by the XML schema's facets alone.
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<VFPData>
  <xsd:schema id="VFPData" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
    <xsd:element name="VFPData"><xsd:complexType><xsd:choice maxOccurs="unbounded">
      <xsd:element name="gastos" minOccurs="0" maxOccurs="unbounded"><xsd:complexType><xsd:sequence>
        <xsd:element name="idrubro"><xsd:simpleType><xsd:restriction base="xsd:string"><xsd:maxLength value="3"/></xsd:restriction></xsd:simpleType></xsd:element>
        <xsd:element name="rubnom"><xsd:simpleType><xsd:restriction base="xsd:string"><xsd:maxLength value="40"/></xsd:restriction></xsd:simpleType></xsd:element>
        <xsd:element name="total"><xsd:simpleType><xsd:restriction base="xsd:decimal"><xsd:totalDigits value="13"/><xsd:fractionDigits value="2"/></xsd:restriction></xsd:simpleType></xsd:element>
      </xsd:sequence></xsd:complexType></xsd:element>
    </xsd:choice></xsd:complexType></xsd:element>
  </xsd:schema>
  <gastos><idrubro>A1</idrubro><rubnom>Luz</rubnom><total>120.50</total></gastos>
  <gastos><idrubro></idrubro><rubnom>Varios</rubnom><total>-3</total></gastos>
</VFPData>)";
  Table& t = xml_to_cursor(session_, xml, "GASTOS");
  EXPECT_EQ(t.structure()[0].type, FieldType::character);
  EXPECT_EQ(t.structure()[0].width, 3);
  EXPECT_EQ(t.structure()[2].type, FieldType::numeric);
  ASSERT_EQ(t.record_count(), 2u);
  t.go_to(2);
  // An empty element becomes three blanks, the width given by maxLength. The total "-3" comes
  // without decimals and must still equal -3.00.
  EXPECT_EQ(t.get("IDRUBRO"), Value("   "));
  EXPECT_EQ(t.get("TOTAL"), Value(*Decimal::parse("-3.00")));
}

TEST_F(CursorXml, BrokenXmlIsRefused) {
  // Empty text, an unclosed root, and well-formed XML that has a row but no schema.
  for (const char* xml : {"", "<VFPData>", "<VFPData><row/></VFPData>"})
    EXPECT_THROW(xml_to_cursor(session_, xml, "X"), Error) << xml;
}

}  // namespace
}  // namespace xbase
