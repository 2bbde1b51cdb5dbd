// Bytes as an expression over a small table: compiled and evaluated; a bad one must be an
// Error with its condition, never a crash.
#include <cstdint>
#include <string>

#include "xbase/error.h"
#include "xbase/expr/expression.h"
#include "xbase/table.h"

// The table is built anew for each input, so nothing one expression does to it can affect the next
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const xbase::Environment env = xbase::Environment::working();
  xbase::Table table = xbase::Table::cursor("T",
                                            {{"NOMBRE", xbase::FieldType::character, 20},
                                             {"CODIGO", xbase::FieldType::numeric, 5, 0},
                                             {"IMPORTE", xbase::FieldType::numeric, 12, 2},
                                             {"FECHA", xbase::FieldType::date},
                                             {"HORA", xbase::FieldType::datetime},
                                             {"ACTIVO", xbase::FieldType::logical},
                                             {"NOTAS", xbase::FieldType::memo}},
                                            env);
  // IMPORTE, HORA and ACTIVO are not given, so expressions also meet fields that were never
  // assigned.
  table.append({{"NOMBRE", xbase::Value("Peña")},
                {"CODIGO", xbase::Value(xbase::Decimal(42))},
                {"FECHA", xbase::Value(xbase::Date{2026, 3, 9})},
                {"NOTAS", xbase::Value("memo")}});
  // The explicit size keeps zero bytes inside the expression text instead of ending it there.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Only xbase::Error counts as a refusal; another exception type escapes and the fuzzer reports
  // it. When compile throws, evaluate is not reached.
  try {
    const auto expression = xbase::Expression::compile(text, table.structure(), env);
    expression.evaluate(table.view(), env);
  } catch (const xbase::Error&) {
  }
  return 0;
}
