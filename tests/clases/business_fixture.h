#pragma once
// A run whose data folder holds the product's business tables, with the application object
// and its error journal, and readers for the figures' results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/errores.h"
#include "clases/run_fixture.h"
#include "clases/text.h"
#include "fixtures/business_builder.h"
#include "formularios.h"
#include "host/error.h"
#include "xbase/xml/cursor_xml.h"

namespace testsupport {

class BusinessFixture : public RunFixture {
 protected:
  static constexpr const char* kDatos = "C:\\datos";

  BusinessFixture() : tables_(files(), kDatos), journal_(run_) {
    create_globals();
    run_.tool->seteo();
    run_.session().set_default_folder(kDatos);
    tables_.table(
        "ERRORES",
        {column("fecha", xbase::FieldType::datetime), number_field("nrolinea", 6),
         number_field("nroerror", 6), text_field("metodo", 60), text_field("mensaje", 200),
         text_field("lineacod", 200), text_field("coments", 200), text_field("lineconten", 200),
         text_field("programa", 60), text_field("parametro", 60)},
        {}, {});
    oapp().oerror = &journal_;
  }

  velmora::app& oapp() { return *run_.oapp; }

  // The usual document types: invoices, credit and debit notes, tickets, collections.
  void standard_types() { tables_.standard_sales_types(); }

  static xbase::Decimal number(const velmora::vacio& r, const std::string& name) {
    const xbase::Value* v = r.propiedad(name);
    if (!v) ADD_FAILURE() << "no property " << name;
    return v ? v->as_decimal() : xbase::Decimal();
  }
  static std::string text_of(const velmora::vacio& r, const std::string& name) {
    const xbase::Value* v = r.propiedad(name);
    if (!v) ADD_FAILURE() << "no property " << name;
    return v ? v->text() : std::string();
  }

  // Every visible row of an open cursor in its order, each field as text (texts trimmed,
  // numbers with their decimals, dates as YYYYMMDD).
  std::vector<std::vector<std::string>> rows_of(const std::string& alias) {
    xbase::Table& t = run_.session().table(alias);
    std::vector<std::vector<std::string>> out;
    const std::uint32_t at = t.eof() ? 0 : t.recno();
    for (t.go_top(); !t.eof(); t.skip()) {
      std::vector<std::string> row;
      for (std::size_t i = 0; i < t.structure().size(); ++i) row.push_back(shown(t.get(i)));
      out.push_back(row);
    }
    if (at) t.go_to(at);
    return out;
  }
  static std::string shown(const xbase::Value& v) {
    switch (v.kind()) {
      case xbase::ValueKind::text:
        return velmora::text::trim(v.text());
      case xbase::ValueKind::date:
        return v.date().dtos();
      case xbase::ValueKind::null:
        return "null";
      case xbase::ValueKind::logical:
        return v.logical() ? "T" : "F";
      default:
        return v.as_decimal().to_string();
    }
  }
  // The rows of an XML text of a cursor, shown as rows_of shows them.
  static std::vector<std::vector<std::string>> xml_rows(const std::string& xml) {
    const xbase::XmlRows parsed = xbase::read_cursor_xml(xml);
    std::vector<std::vector<std::string>> out;
    for (const auto& row : parsed.rows) {
      std::vector<std::string> shown_row;
      for (const auto& v : row) shown_row.push_back(shown(v));
      out.push_back(shown_row);
    }
    return out;
  }

  // Rows of the error journal: (metodo, mensaje, parametro).
  std::vector<std::vector<std::string>> journal() {
    std::vector<std::vector<std::string>> out;
    const auto metodo = column_values(std::string(kDatos) + "\\ERRORES.DBF", "metodo");
    const auto mensaje = column_values(std::string(kDatos) + "\\ERRORES.DBF", "mensaje");
    const auto programa = column_values(std::string(kDatos) + "\\ERRORES.DBF", "programa");
    for (std::size_t i = 0; i < metodo.size(); ++i)
      out.push_back({velmora::text::trim(metodo[i].value.text()),
                     velmora::text::trim(mensaje[i].value.text()),
                     velmora::text::trim(programa[i].value.text())});
    return out;
  }

  BusinessTables tables_;
  velmora::errores journal_;
};

}  // namespace testsupport
